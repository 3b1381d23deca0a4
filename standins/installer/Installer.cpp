// TDSETUP.EXE stand-in: the update installer. It logs its command line to
// INSTALLER.LOG beside it and exits with the code INSTALLER.INI gives
// (section Installer, key ExitCode; 0 by default).
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Folder() {
  char path[MAX_PATH] = "";
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string folder(path);
  const size_t slash = folder.find_last_of('\\');
  return slash == std::string::npos ? std::string() : folder.substr(0, slash + 1);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const std::string folder = Folder();
  if (FILE* f = fopen((folder + "INSTALLER.LOG").c_str(), "ab")) {
    fprintf(f, "%s\n", GetCommandLineA());
    fclose(f);
  }
  return int(GetPrivateProfileIntA("Installer", "ExitCode", 0, (folder + "INSTALLER.INI").c_str()));
}
