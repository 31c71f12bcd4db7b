// The print spooler: printers, their jobs, their printer data, forms and device capabilities.
#pragma once

#include <windows.h>

typedef DWORD ACCESS_MASK;
typedef void* PSECURITY_DESCRIPTOR;

#define STANDARD_RIGHTS_REQUIRED 0x000F0000
#define READ_CONTROL 0x00020000
#define SERVER_ACCESS_ADMINISTER 0x00000001
#define SERVER_ACCESS_ENUMERATE 0x00000002
#define PRINTER_ACCESS_ADMINISTER 0x00000004
#define PRINTER_ACCESS_USE 0x00000008
#define PRINTER_ALL_ACCESS (STANDARD_RIGHTS_REQUIRED | PRINTER_ACCESS_ADMINISTER | PRINTER_ACCESS_USE)
#define PRINTER_READ (READ_CONTROL | PRINTER_ACCESS_USE)

#define PRINTER_ATTRIBUTE_QUEUED 0x00000001
#define PRINTER_ATTRIBUTE_DIRECT 0x00000002
#define PRINTER_ATTRIBUTE_DEFAULT 0x00000004
#define PRINTER_ATTRIBUTE_SHARED 0x00000008
#define PRINTER_ATTRIBUTE_NETWORK 0x00000010
#define PRINTER_ATTRIBUTE_LOCAL 0x00000040

#define ERROR_INVALID_ENVIRONMENT 1805L
#define ERROR_UNKNOWN_PRINT_MONITOR 3000L
#define ERROR_SPL_NO_STARTDOC 3004L
#define ERROR_SPL_NO_ADDJOB 3005L
#define ERROR_PRINT_MONITOR_ALREADY_INSTALLED 3006L

typedef struct _PRINTER_DEFAULTSW {
  LPWSTR pDatatype;
  LPDEVMODEW pDevMode;
  ACCESS_MASK DesiredAccess;
} PRINTER_DEFAULTSW, *PPRINTER_DEFAULTSW, *LPPRINTER_DEFAULTSW;

typedef struct _PRINTER_INFO_1W {
  DWORD Flags;
  LPWSTR pDescription;
  LPWSTR pName;
  LPWSTR pComment;
} PRINTER_INFO_1W, *PPRINTER_INFO_1W;

typedef struct _PRINTER_INFO_2W {
  LPWSTR pServerName;
  LPWSTR pPrinterName;
  LPWSTR pShareName;
  LPWSTR pPortName;
  LPWSTR pDriverName;
  LPWSTR pComment;
  LPWSTR pLocation;
  LPDEVMODEW pDevMode;
  LPWSTR pSepFile;
  LPWSTR pPrintProcessor;
  LPWSTR pDatatype;
  LPWSTR pParameters;
  PSECURITY_DESCRIPTOR pSecurityDescriptor;
  DWORD Attributes;
  DWORD Priority;
  DWORD DefaultPriority;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD Status;
  DWORD cJobs;
  DWORD AveragePPM;
} PRINTER_INFO_2W, *PPRINTER_INFO_2W, *LPPRINTER_INFO_2W;

typedef struct _PRINTER_INFO_4W {
  LPWSTR pPrinterName;
  LPWSTR pServerName;
  DWORD Attributes;
} PRINTER_INFO_4W, *PPRINTER_INFO_4W;

typedef struct _PRINTER_INFO_8W {
  LPDEVMODEW pDevMode;
} PRINTER_INFO_8W, *PPRINTER_INFO_8W;

typedef struct _PRINTER_INFO_9W {
  LPDEVMODEW pDevMode;
} PRINTER_INFO_9W, *PPRINTER_INFO_9W;

typedef struct _DOC_INFO_1W {
  LPWSTR pDocName;
  LPWSTR pOutputFile;
  LPWSTR pDatatype;
} DOC_INFO_1W, *PDOC_INFO_1W, *LPDOC_INFO_1W;

typedef struct _JOB_INFO_1W {
  DWORD JobId;
  LPWSTR pPrinterName;
  LPWSTR pMachineName;
  LPWSTR pUserName;
  LPWSTR pDocument;
  LPWSTR pDatatype;
  LPWSTR pStatus;
  DWORD Status;
  DWORD Priority;
  DWORD Position;
  DWORD TotalPages;
  DWORD PagesPrinted;
  SYSTEMTIME Submitted;
} JOB_INFO_1W, *PJOB_INFO_1W, *LPJOB_INFO_1W;

typedef struct _JOB_INFO_2W {
  DWORD JobId;
  LPWSTR pPrinterName;
  LPWSTR pMachineName;
  LPWSTR pUserName;
  LPWSTR pDocument;
  LPWSTR pNotifyName;
  LPWSTR pDatatype;
  LPWSTR pPrintProcessor;
  LPWSTR pParameters;
  LPWSTR pDriverName;
  LPDEVMODEW pDevMode;
  LPWSTR pStatus;
  PSECURITY_DESCRIPTOR pSecurityDescriptor;
  DWORD Status;
  DWORD Priority;
  DWORD Position;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD TotalPages;
  DWORD Size;
  SYSTEMTIME Submitted;
  DWORD Time;
  DWORD PagesPrinted;
} JOB_INFO_2W, *PJOB_INFO_2W, *LPJOB_INFO_2W;

#define JOB_CONTROL_PAUSE 1
#define JOB_CONTROL_RESUME 2
#define JOB_CONTROL_CANCEL 3
#define JOB_CONTROL_RESTART 4
#define JOB_CONTROL_DELETE 5

#define JOB_STATUS_PAUSED 0x00000001
#define JOB_STATUS_ERROR 0x00000002
#define JOB_STATUS_DELETING 0x00000004
#define JOB_STATUS_SPOOLING 0x00000008
#define JOB_STATUS_PRINTING 0x00000010
#define JOB_STATUS_OFFLINE 0x00000020
#define JOB_STATUS_PAPEROUT 0x00000040
#define JOB_STATUS_PRINTED 0x00000080
#define JOB_STATUS_DELETED 0x00000100
#define JOB_STATUS_BLOCKED_DEVQ 0x00000200
#define JOB_STATUS_USER_INTERVENTION 0x00000400
#define JOB_STATUS_RESTART 0x00000800
#define JOB_STATUS_COMPLETE 0x00001000
#define JOB_STATUS_RETAINED 0x00002000

// Printers. A handle opened without defaults has PRINTER_ACCESS_USE.
WINPLAT_API BOOL OpenPrinterW(LPWSTR printerName, LPHANDLE printer, LPPRINTER_DEFAULTSW defaults);
WINPLAT_API BOOL ClosePrinter(HANDLE printer);
// Levels 1, 2, 4, 8 and 9. A buffer too small gives FALSE, ERROR_INSUFFICIENT_BUFFER and the
// size. pDevMode is the user's default DEVMODE at level 9, the printer's at level 8 and, at
// level 2, the user's where one is set, else the printer's; null where there is none.
WINPLAT_API BOOL GetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);
// Level 2 and 8 set the printer's default DEVMODE from pDevMode (PRINTER_ACCESS_ADMINISTER
// needed; the other fields of PRINTER_INFO_2W are not changed); level 9 sets the user's
// (any access; a null pDevMode removes it). The DEVMODE is dmSize + dmDriverExtra bytes;
// one with a dmSize outside 64..sizeof(DEVMODEW) gives ERROR_INVALID_PARAMETER. Command must
// be 0 (ERROR_NOT_SUPPORTED).
WINPLAT_API BOOL SetPrinterW(HANDLE printer, DWORD level, LPBYTE info, DWORD command);

// Jobs: a document started on a handle receives that handle's writes until it ends. Its
// DEVMODE is the one the handle was opened with, else the user's default, else the
// printer's.
WINPLAT_API DWORD StartDocPrinterW(HANDLE printer, DWORD level, LPBYTE docInfo);
WINPLAT_API BOOL StartPagePrinter(HANDLE printer);
WINPLAT_API BOOL WritePrinter(HANDLE printer, LPVOID data, DWORD size, LPDWORD written);
WINPLAT_API BOOL EndPagePrinter(HANDLE printer);
// Completes the job, then hands it to the device its port reaches, as the port's monitor
// would: a USB port USBnnn to the USB printer-class device whose "Port Number" is nnn, a port
// of the driver's TCP/IP monitor to its address on TCP 9100. A delivered job leaves the
// queue; one that could not be delivered stays with JOB_STATUS_ERROR. Ports that reach no
// device keep their jobs as spooled.
WINPLAT_API BOOL EndDocPrinter(HANDLE printer);
WINPLAT_API BOOL AbortPrinter(HANDLE printer);

// A job of the handle's printer at levels 1 and 2; TotalPages counts the pages spooled so far.
// A buffer too small gives FALSE, ERROR_INSUFFICIENT_BUFFER and the size; an unknown job
// ERROR_INVALID_PARAMETER.
WINPLAT_API BOOL GetJobW(HANDLE printer, DWORD jobId, DWORD level, LPBYTE job, DWORD size,
                         LPDWORD needed);
// Level 0 with JOB_CONTROL_DELETE or JOB_CONTROL_CANCEL removes the job and what it spooled;
// further writes to a document in progress fail with ERROR_PRINT_CANCELLED. Other commands and
// levels give ERROR_INVALID_PARAMETER or ERROR_INVALID_LEVEL.
WINPLAT_API BOOL SetJobW(HANDLE printer, DWORD jobId, DWORD level, LPBYTE job, DWORD command);

// The jobs of the handle's printer from position firstJob (0 the first), at most count of
// them, at levels 1 and 2: the records first, then their strings. A buffer too small gives
// FALSE, ERROR_INSUFFICIENT_BUFFER, the size of the whole answer and 0 jobs; no jobs give TRUE,
// 0 jobs and a size of 0.
WINPLAT_API BOOL EnumJobsW(HANDLE printer, DWORD firstJob, DWORD count, DWORD level, LPBYTE jobs,
                           DWORD size, LPDWORD needed, LPDWORD returned);

// Printer data. Results are Win32 error codes. Writing and deleting need
// PRINTER_ACCESS_ADMINISTER.
WINPLAT_API DWORD GetPrinterDataExW(HANDLE printer, LPCWSTR keyName, LPCWSTR valueName, LPDWORD type,
                                    LPBYTE data, DWORD size, LPDWORD needed);
WINPLAT_API DWORD SetPrinterDataExW(HANDLE printer, LPCWSTR keyName, LPCWSTR valueName, DWORD type,
                                    LPBYTE data, DWORD size);
WINPLAT_API DWORD DeletePrinterDataExW(HANDLE printer, LPCWSTR keyName, LPCWSTR valueName);
// Deletes the key, its values and every key below it.
WINPLAT_API DWORD DeletePrinterKeyW(HANDLE printer, LPCWSTR keyName);

// Forms: one list on the machine, in the order the forms were added. dmPaperSize names a form
// by its 1-based position in it.
#define FORM_USER 0x00000000
#define FORM_BUILTIN 0x00000001
#define FORM_PRINTER 0x00000002

typedef struct _FORM_INFO_1W {
  DWORD Flags;          // FORM_USER, FORM_BUILTIN or FORM_PRINTER
  LPWSTR pName;
  SIZEL Size;           // micrometres
  RECTL ImageableArea;  // micrometres from the top-left corner
} FORM_INFO_1W, *PFORM_INFO_1W, *LPFORM_INFO_1W;

// Level 1. A buffer too small gives FALSE, ERROR_INSUFFICIENT_BUFFER and the size; an empty
// list gives TRUE, 0 forms and a needed size of 0.
WINPLAT_API BOOL EnumFormsW(HANDLE printer, DWORD level, LPBYTE forms, DWORD size, LPDWORD needed,
                            LPDWORD returned);
// Adds a user form (or a printer form when FORM_PRINTER is set) at the end of the list. Names
// are matched without regard to case; a taken name gives ERROR_FILE_EXISTS, an empty one
// ERROR_INVALID_FORM_NAME, a size or imageable area that is not inside the form
// ERROR_INVALID_FORM_SIZE.
WINPLAT_API BOOL AddFormW(HANDLE printer, DWORD level, LPBYTE form);
// Changes a form's size and imageable area; its name, flags and place stay. Built-in forms
// cannot be changed or deleted (ERROR_INVALID_PARAMETER); an unknown name gives
// ERROR_INVALID_FORM_NAME.
WINPLAT_API BOOL SetFormW(HANDLE printer, LPWSTR formName, DWORD level, LPBYTE form);
WINPLAT_API BOOL DeleteFormW(HANDLE printer, LPWSTR formName);

// Device capabilities, answered from what the printer driver declares for the printer.
#define DC_FIELDS 1
#define DC_PAPERS 2
#define DC_PAPERSIZE 3
#define DC_MINEXTENT 4
#define DC_MAXEXTENT 5
#define DC_BINS 6
#define DC_DUPLEX 7
#define DC_SIZE 8
#define DC_EXTRA 9
#define DC_VERSION 10
#define DC_DRIVER 11
#define DC_BINNAMES 12
#define DC_ENUMRESOLUTIONS 13
#define DC_FILEDEPENDENCIES 14
#define DC_TRUETYPE 15
#define DC_PAPERNAMES 16
#define DC_ORIENTATION 17
#define DC_COPIES 18
#define DC_BINADJUST 19
#define DC_EMF_COMPLIANT 20
#define DC_DATATYPE_PRODUCED 21
#define DC_COLLATE 22
#define DC_MANUFACTURER 23
#define DC_MODEL 24
#define DC_PERSONALITY 25
#define DC_PRINTRATE 26
#define DC_PRINTRATEUNIT 27
#define DC_PRINTERMEM 28
#define DC_MEDIAREADY 29
#define DC_STAPLE 30
#define DC_PRINTRATEPPM 31
#define DC_COLORDEVICE 32
#define DC_NUP 33
#define DC_MEDIATYPENAMES 34
#define DC_MEDIATYPES 35

// The number of paper names (each in 64 characters, terminated only when shorter) with
// DC_PAPERNAMES, written to output when it is given; the extent (width in the low 16 bits,
// length in the high 16 bits, 0.1 mm) with DC_MINEXTENT and DC_MAXEXTENT. -1 for an unknown
// printer or a capability it does not declare. The port and the DEVMODE are not used.
WINPLAT_API int DeviceCapabilitiesW(LPCWSTR device, LPCWSTR port, WORD capability, LPWSTR output,
                                    const DEVMODEW* devMode);

// Ports of the local machine, as their monitors added them.
#define PORT_TYPE_WRITE 0x0001
#define PORT_TYPE_READ 0x0002
#define PORT_TYPE_REDIRECTED 0x0004
#define PORT_TYPE_NET_ATTACHED 0x0008

typedef struct _PORT_INFO_1W {
  LPWSTR pName;
} PORT_INFO_1W, *PPORT_INFO_1W, *LPPORT_INFO_1W;

typedef struct _PORT_INFO_2W {
  LPWSTR pPortName;
  LPWSTR pMonitorName;
  LPWSTR pDescription;
  DWORD fPortType;
  DWORD Reserved;
} PORT_INFO_2W, *PPORT_INFO_2W, *LPPORT_INFO_2W;

// Levels 1 and 2; the server name must be null or empty. A buffer too small gives FALSE,
// ERROR_INSUFFICIENT_BUFFER and the size; no ports give TRUE, 0 ports and a size of 0.
WINPLAT_API BOOL EnumPortsW(LPWSTR name, DWORD level, LPBYTE ports, DWORD size, LPDWORD needed,
                            LPDWORD returned);

// Transceive with a port's monitor: OpenPrinterW of ",XcvPort <port name>" gives a handle
// (ClosePrinter closes it) on which XcvDataW hands a named request to the monitor. TRUE when
// the monitor was reached; its own result is in *status.
WINPLAT_API BOOL XcvDataW(HANDLE xcv, LPCWSTR dataName, PBYTE input, DWORD inputSize,
                          PBYTE output, DWORD outputSize, PDWORD outputNeeded, PDWORD status);

// Port monitors of the machine. "Local Port", "Standard TCP/IP Port" and "USB Monitor" are
// always installed; others are added by AddMonitorW.
typedef struct _MONITOR_INFO_1W {
  LPWSTR pName;
} MONITOR_INFO_1W, *PMONITOR_INFO_1W, *LPMONITOR_INFO_1W;

typedef struct _MONITOR_INFO_2W {
  LPWSTR pName;
  LPWSTR pEnvironment;
  LPWSTR pDLLName;
} MONITOR_INFO_2W, *PMONITOR_INFO_2W, *LPMONITOR_INFO_2W;

// Level 2; the server name must be null or empty (ERROR_INVALID_NAME). pName and pDLLName
// are needed (ERROR_INVALID_PARAMETER); pEnvironment null or the machine's "Windows x64"
// (else ERROR_INVALID_ENVIRONMENT). A monitor of that name already installed stays as it
// is: FALSE with ERROR_PRINT_MONITOR_ALREADY_INSTALLED.
WINPLAT_API BOOL AddMonitorW(LPWSTR name, DWORD level, LPBYTE monitor);
// Levels 1 and 2, by name; sizes as EnumPortsW.
WINPLAT_API BOOL EnumMonitorsW(LPWSTR name, DWORD level, LPBYTE monitors, DWORD size,
                               LPDWORD needed, LPDWORD returned);

// The machine's printer-driver folder at level 1: "C:\Windows\System32\spool\drivers\x64"
// for a null or "Windows x64" environment ("...\W32X86" for "Windows NT x86"); needed is in
// bytes with the NUL. A buffer too small gives FALSE, ERROR_INSUFFICIENT_BUFFER and the size.
WINPLAT_API BOOL GetPrinterDriverDirectoryW(LPWSTR name, LPWSTR environment, DWORD level,
                                            LPBYTE directory, DWORD size, LPDWORD needed);

// The printer driver's user interface, which the printer core's UI side provides. Until it
// is there, DocumentPropertiesW gives -1 (mode 0: the size of the printer's default DEVMODE
// where one is set) and PrinterProperties FALSE, both with ERROR_UNKNOWN_PRINTER_DRIVER.
#define DM_UPDATE 1
#define DM_COPY 2
#define DM_PROMPT 4
#define DM_MODIFY 8
#define DM_OUT_BUFFER DM_COPY
#define DM_IN_PROMPT DM_PROMPT
#define DM_IN_BUFFER DM_MODIFY
#define DM_OUT_DEFAULT DM_UPDATE

WINPLAT_API LONG DocumentPropertiesW(HWND window, HANDLE printer, LPWSTR deviceName,
                                     PDEVMODEW output, PDEVMODEW input, DWORD mode);
WINPLAT_API BOOL PrinterProperties(HWND window, HANDLE printer);

// The calls' UNICODE names, as Windows' headers define them.
#define AddForm AddFormW
#define AddMonitor AddMonitorW
#define DeleteForm DeleteFormW
#define DeletePrinterDataEx DeletePrinterDataExW
#define DeletePrinterKey DeletePrinterKeyW
#define DeviceCapabilities DeviceCapabilitiesW
#define DocumentProperties DocumentPropertiesW
#define EnumForms EnumFormsW
#define EnumJobs EnumJobsW
#define EnumMonitors EnumMonitorsW
#define EnumPorts EnumPortsW
#define GetJob GetJobW
#define GetPrinter GetPrinterW
#define GetPrinterDataEx GetPrinterDataExW
#define GetPrinterDriverDirectory GetPrinterDriverDirectoryW
#define OpenPrinter OpenPrinterW
#define SetForm SetFormW
#define SetJob SetJobW
#define SetPrinter SetPrinterW
#define SetPrinterDataEx SetPrinterDataExW
#define StartDocPrinter StartDocPrinterW
#define XcvData XcvDataW
