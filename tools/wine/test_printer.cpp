// Installs the test printer of the project's Wine prefix: "taxdesk Test PS",
// Wine's PostScript driver with our PPD, printing into a file port, made the
// default printer.
//
//   test_printer.exe PPD-PATH OUTPUT-PATH
//
// The PPD is copied into the printer-driver folder, the driver is added
// (AddPrinterDriverEx, level 3, wineps.drv as driver and configuration file),
// then the printer on the file port (AddPrinter, level 2, WinPrint). Its
// "PPD File" printer data names the copied PPD as well. A printer of that
// name already on that port is only made the default again. Exit 0 on
// success; otherwise the failing call and its error are printed.
#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char kPrinter[] = "taxdesk Test PS";
const char kPpdName[] = "taxdesk-test.ppd";

int Fail(const char* what) {
  std::fprintf(stderr, "test_printer: %s failed (error %lu)\n", what,
               static_cast<unsigned long>(::GetLastError()));
  return 1;
}

// The port of an installed printer of our name, or "" when there is none.
std::string InstalledPort() {
  HANDLE printer = nullptr;
  if (!::OpenPrinterA(const_cast<char*>(kPrinter), &printer, nullptr)) return "";
  DWORD needed = 0;
  ::GetPrinterA(printer, 2, nullptr, 0, &needed);
  std::string port;
  if (needed > 0) {
    std::string buffer(needed, '\0');
    if (::GetPrinterA(printer, 2, reinterpret_cast<BYTE*>(&buffer[0]), needed, &needed)) {
      const auto* info = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
      if (info->pPortName != nullptr) port = info->pPortName;
    }
  }
  ::ClosePrinter(printer);
  return port;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: test_printer PPD-PATH OUTPUT-PATH\n");
    return 2;
  }
  const std::string ppdSource = argv[1];
  std::string port = argv[2];

  const std::string installed = InstalledPort();
  if (!installed.empty() && lstrcmpiA(installed.c_str(), port.c_str()) != 0) {
    // Same name on another port (a moved build tree): made anew.
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSA access = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (::OpenPrinterA(const_cast<char*>(kPrinter), &printer, &access)) {
      ::DeletePrinter(printer);
      ::ClosePrinter(printer);
    }
  }
  if (installed.empty() || lstrcmpiA(installed.c_str(), port.c_str()) != 0) {
    char driverDir[MAX_PATH] = {};
    DWORD needed = 0;
    if (!::GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(driverDir),
                                      sizeof driverDir, &needed)) {
      return Fail("GetPrinterDriverDirectory");
    }
    ::CreateDirectoryA(driverDir, nullptr);
    std::string ppd = std::string(driverDir) + "\\" + kPpdName;
    if (!::CopyFileA(ppdSource.c_str(), ppd.c_str(), FALSE)) return Fail("CopyFile of the PPD");

    DRIVER_INFO_3A driver = {};
    driver.cVersion = 3;
    driver.pName = const_cast<char*>(kPrinter);
    driver.pDriverPath = const_cast<char*>("wineps.drv");
    driver.pConfigFile = const_cast<char*>("wineps.drv");
    driver.pDataFile = &ppd[0];
    driver.pDefaultDataType = const_cast<char*>("RAW");
    if (!::AddPrinterDriverExA(nullptr, 3, reinterpret_cast<BYTE*>(&driver), APD_COPY_NEW_FILES) &&
        ::GetLastError() != ERROR_PRINTER_DRIVER_ALREADY_INSTALLED) {
      return Fail("AddPrinterDriverEx");
    }

    PRINTER_INFO_2A info = {};
    info.pPrinterName = const_cast<char*>(kPrinter);
    info.pPortName = &port[0];
    info.pDriverName = const_cast<char*>(kPrinter);
    info.pComment = const_cast<char*>("The project's test printer (PostScript into a file)");
    info.pPrintProcessor = const_cast<char*>("WinPrint");
    info.pDatatype = const_cast<char*>("RAW");
    info.Attributes = PRINTER_ATTRIBUTE_LOCAL;
    HANDLE printer = ::AddPrinterA(nullptr, 2, reinterpret_cast<BYTE*>(&info));
    if (printer == nullptr) return Fail("AddPrinter");
    ::SetPrinterDataA(printer, const_cast<char*>("PPD File"), REG_SZ,
                      reinterpret_cast<BYTE*>(&ppd[0]), static_cast<DWORD>(ppd.size() + 1));
    ::ClosePrinter(printer);
  }
  if (!::SetDefaultPrinterA(kPrinter)) return Fail("SetDefaultPrinter");
  std::printf("test_printer: \"%s\" prints into %s\n", kPrinter, port.c_str());
  return 0;
}
