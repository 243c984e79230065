#pragma once

#include <string_view>

/// The text of a DOS command tail (a count byte, the characters, a carriage
/// return and a zero byte): the characters between the count byte and the
/// carriage return. The count is not trusted: a long text saturates it.
std::string_view CommandTailText(std::string_view tail);
