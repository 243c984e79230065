#pragma once

/// Gives the console back from the break handler's thread: the cursor placed
/// at the console cursor last noted by the display and shown with the shape
/// it had at start. The display waits for an update in progress first and
/// writes nothing to the console afterwards. Does nothing without a console.
void HandBackConsole();
