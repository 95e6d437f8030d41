#pragma once
// What the modes of regclean_runner.exe share: keys made and emptied with the
// plain registry API, a file in the temporary folder, timing, and a clean-up
// run over Lumbrix's own Win32 adapters.
#include <windows.h>

#include <string>

namespace regclean {

// Creates HKEY parent\path; the key is handed back open in *out when given.
bool CreateKey(HKEY parent, const std::string& path, HKEY* out = nullptr);
bool SetBytes(HKEY key, const char* name, DWORD type, const void* data, DWORD size);
// Deletes every subkey of `key` (one level, leaves only), last first, so that
// the registry never has to move the ones behind a deleted key.
void DeleteLeavesBackwards(HKEY key);
// The path of the file `name` in the temporary folder. False, with `path`
// empty, when the folder cannot be had or the whole path does not fit.
bool TempFilePath(const char* name, char (&path)[MAX_PATH]);
bool WriteText(const char* path, const std::string& text);
double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to);
// CRegCleaner::CleanRegistry over the file, as Lumbrix.exe runs it; prints
// the calls it made.
int Clean(const char* iniPath);

// The modes other than `clean`.
int SelfCheck(const std::string& base);
int Bench(long count, const std::string& variant);
int Limits();

}  // namespace regclean
