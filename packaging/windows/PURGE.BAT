@echo off
rem PURGE.BAT: an example cleaning command for Brimsweep. It cleans nothing.
rem Put your node's real purge tool here, in its place or called from here.
rem
rem The fourth line of BSWP.CFG, "C:\NODE\BIN\PURGE.BAT /K,30", runs for each
rem area as
rem     C:\NODE\BIN\PURGE.BAT /K,30 C:\MSGS\TECH >nul
rem cmd.exe splits a batch file's arguments at blanks and at commas, so here
rem     %1 is /K, %2 is 30 and %3 is the area's directory, C:\MSGS\TECH.
rem A tool that wants "/K,30" whole gets it back as %1,%2.
rem
rem What the command prints goes to nul. Whatever it does and however it ends,
rem Brimsweep then copies BSWP.DAT over the area's Lastread.
rem
rem Until then this example notes each call in PURGE.LOG beside it.
>>"%~dp0PURGE.LOG" echo %DATE% %TIME% not cleaned: %3 (%%1=%1 %%2=%2)
