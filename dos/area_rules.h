#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

/// How many characters of an AREAS.BBS item hold its path: the path always
/// lies before a space within them.
inline constexpr std::size_t kAreaWindow = 45;

/// The longest path an area can have, one short of the window, as the space
/// after it must fit too.
inline constexpr std::size_t kLongestAreaPath = kAreaWindow - 1;

/// The area directory that an AREAS.BBS item names, or nullopt when the item
/// names none: the item must hold ":\" at its second character or later; the
/// path is the text before the first space of its first kAreaWindow
/// characters, cut before a tab that comes earlier. Without a space there,
/// nothing.
std::optional<std::string_view> AreaPath(std::string_view item);

/// True when `path` begins with a drive letter, a colon and a backslash
/// ("C:\"). Only such an area is swept: a name without a drive or without
/// its root would lead wherever the sweep happens to start.
bool StartsAtDriveRoot(std::string_view path);

/// True when `path` can stand unquoted in a command line without changing
/// what the command does: it holds no byte 0-31 or 127 and none of
/// " % & * + , ; < = > ? ^ |. None of these can stand in a DOS file name, but
/// for % & ^, which command interpreters read as operators; + makes COPY join
/// files, and cmd.exe splits its arguments at , ; and = as at blanks.
bool IsSafeAreaPath(std::string_view path);
