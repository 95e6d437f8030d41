; modem-package.nsi - a sample installer for a modem driver package, to start from.
;
; It installs Orvanta, Lumbrix and Lumbrix.dat, has Lumbrix make the program group
; and clean what an older package left in the registry, runs Orvanta unattended
; against the modem driver, reads the outcome back, decides from it, and leaves an
; uninstaller that removes what it installed. Installing the driver itself is left
; out: it goes before the graphics test, which needs the driver's device.
;
; Build (makensis 3; Debian: apt-get install nsis), from the top of the tree after `make`:
;   makensis samples/installer/modem-package.nsi                the 32-bit installer of the
;                                                               32-bit programs (dist/i686)
;   makensis -DARCH=x86_64 samples/installer/modem-package.nsi  a 64-bit installer of the
;                                                               64-bit programs (dist/x86_64)
;   -DDRIVER_NAME=name   the driver's device name (default modemsim, the simulated driver)
;   -DDIST=folder        where the programs are (default dist/ARCH of this tree; a
;                        relative path starts from the folder of this file)
;   -DOUT=file           the installer to write (default ExampleModem-ARCH.exe beside this file)
;
; Run: ExampleModem-i686.exe [/S] [/D=folder]   (/S silent; /D the installation folder,
; last and unquoted). Exit code: 0 every graphics test that ran was successful, 1 a test
; reported a problem or could not run, 2 the test left no outcome. Everything the
; installer read and decided is in <installation folder>\install.log.
;
; Registry view: a 32-bit program on 64-bit Windows (this installer and the programs it
; installs) reads and writes HKLM\Software in the 32-bit view, physically
; HKLM\Software\WOW6432Node; Orvanta's results land there and this installer reads them
; there. The 64-bit build of the installer sets the 64-bit view, that of the 64-bit
; programs. Reading the 32-bit programs' results from a 64-bit process needs
; SetRegView 32 instead.

Unicode true
!include LogicLib.nsh

!ifndef ARCH
  !define ARCH i686
!endif
!ifndef DIST
  !define DIST "../../dist/${ARCH}"           ; makensis reads from the script's folder
!endif
!ifndef OUT
  !define OUT "ExampleModem-${ARCH}.exe"
!endif
!ifndef DRIVER_NAME
  !define DRIVER_NAME modemsim
!endif

!define PRODUCT "Example Modem"
!define GROUP "Example Modem"                   ; the program group Lumbrix makes
!define SHORTCUT "Graphics adapter test"        ; its item, Orvanta
!define VENDOR_KEY "Software\ExampleModem"      ; below HKLM; Orvanta's results go below it
                                                ; (with a blank, quote it in the ExecWait below)
!define RESULT_KEY "${VENDOR_KEY}\HostBasedModemData\Parameters\PropPage\TestApp"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ExampleModem"
!define RESULT_FILE "orvanta-result.bin"
!define LOG_FILE "install.log"

!if "${ARCH}" == "x86_64"
  Target amd64-unicode
  InstallDir "$PROGRAMFILES64\${PRODUCT}"
  !define REG_VIEW "SetRegView 64"
!else if "${ARCH}" == "i686"
  InstallDir "$PROGRAMFILES\${PRODUCT}"
  !define REG_VIEW ""                           ; the 32-bit view, a 32-bit process's own
!else
  !error "ARCH=${ARCH}: expected i686 or x86_64"
!endif

Name "${PRODUCT}"
OutFile "${OUT}"
RequestExecutionLevel admin
ShowInstDetails show

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Var Log         ; the handle of install.log
Var Outcome     ; 0 successful, 1 a problem, 2 no outcome: the installer's exit code

!macro Log TEXT
  FileWrite $Log "${TEXT}$\r$\n"
  DetailPrint "${TEXT}"
!macroend

; The outcome gets at least LEVEL (a problem never hides a missing outcome).
!macro AtLeast LEVEL
  ${If} $Outcome < ${LEVEL}
    StrCpy $Outcome ${LEVEL}
  ${EndIf}
!macroend

; One test's flag and verdict, as Orvanta records them.
!macro ReadTest VALUE TEXT
  ClearErrors
  ReadRegDWORD $1 HKLM "${RESULT_KEY}" "${VALUE}Flag"
  ReadRegDWORD $2 HKLM "${RESULT_KEY}" "${VALUE}Result"
  ${If} ${Errors}
    !insertmacro Log "${TEXT}: no flag or verdict recorded"
    !insertmacro AtLeast 2
  ${ElseIf} $1 = 1
    !insertmacro Log "${TEXT}: skipped"
  ${ElseIf} $1 = -1
    !insertmacro Log "${TEXT}: no driver was found (flag -1)"
    !insertmacro AtLeast 1
  ${ElseIf} $1 = -2
    !insertmacro Log "${TEXT}: the driver did not accept the test (flag -2)"
    !insertmacro AtLeast 1
  ${ElseIf} $1 <> 0
    !insertmacro Log "${TEXT}: flag $1, which Orvanta never records"
    !insertmacro AtLeast 1
  ${ElseIf} $2 = 0
    !insertmacro Log "${TEXT}: successful (verdict 0)"
  ${ElseIf} $2 = 1
    !insertmacro Log "${TEXT}: a problem with the graphic card (verdict 1)"
    !insertmacro AtLeast 1
  ${ElseIf} $2 = 3
    !insertmacro Log "${TEXT}: cannot tell whether the graphic card caused a problem (verdict 3)"
    !insertmacro AtLeast 1
  ${Else}
    !insertmacro Log "${TEXT}: undefined verdict $2"
    !insertmacro AtLeast 1
  ${EndIf}
!macroend

Section "Install"
  ${REG_VIEW}
  SetOutPath "$INSTDIR"
  File "${DIST}/Orvanta.exe"
  File "${DIST}/Lumbrix.exe"
  File "Lumbrix.dat"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  FileOpen $Log "$INSTDIR\${LOG_FILE}" w
  !insertmacro Log "Installed in $INSTDIR"

  WriteRegStr HKLM "${VENDOR_KEY}" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'

  ; Lumbrix: the program group with Orvanta as its item (quoted: "Program Files (x86)"
  ; holds parentheses, which end an unquoted argument of the shell's commands), then the
  ; clean-up rules of Lumbrix.dat. It always ends with exit code 0; where the shell offers
  ; no DDE it first shows "Cannot connect with DDEML" and waits for the user.
  WriteINIStr "$INSTDIR\Lumbrix.dat" "Program Group" "FoldName" "${GROUP}"
  WriteINIStr "$INSTDIR\Lumbrix.dat" "FoldItem" "0" '"$INSTDIR\Orvanta.exe",${SHORTCUT}'
  ClearErrors
  ExecWait '"$INSTDIR\Lumbrix.exe"' $0
  ${If} ${Errors}
    !insertmacro Log "Lumbrix did not start"
  ${Else}
    !insertmacro Log "Lumbrix ended with exit code $0"
  ${EndIf}

  ; Orvanta: the graphics test, unattended (/A), recording to the registry (/R) and to the
  ; result file (/F), which must exist: Orvanta writes into it but never creates it. An
  ; earlier run's values go first, so that a run that records nothing is not read as done.
  DeleteRegKey HKLM "${RESULT_KEY}"
  FileOpen $0 "$INSTDIR\${RESULT_FILE}" w
  FileClose $0
  ClearErrors
  ExecWait '"$INSTDIR\Orvanta.exe" /A /R HKEY_LOCAL_MACHINE\${VENDOR_KEY} /F "$INSTDIR\${RESULT_FILE}" ${DRIVER_NAME}' $0
  ${If} ${Errors}
    !insertmacro Log "Orvanta did not start"
  ${Else}
    !insertmacro Log "Orvanta ended with exit code $0"
  ${EndIf}

  ; The outcome: the Running mark first (0 while the run is under way, 1 once it has
  ; recorded everything), then each test's flag and verdict.
  StrCpy $Outcome 0
  ClearErrors
  ReadRegDWORD $1 HKLM "${RESULT_KEY}" "Running"
  ${If} ${Errors}
    !insertmacro Log "Running mark: none, the graphics test recorded nothing"
    StrCpy $Outcome 2
  ${ElseIf} $1 <> 1
    !insertmacro Log "Running mark: $1, the graphics test did not finish"
    StrCpy $Outcome 2
  ${Else}
    !insertmacro Log "Running mark: 1, the graphics test has finished"
    !insertmacro ReadTest "Scroll" "Scroll test"
    !insertmacro ReadTest "Move" "Move test"
    !insertmacro ReadTest "Nothing" "Do-nothing test"
  ${EndIf}
  Call LogResultFile

  ; The decision. A real package might keep a feature off or tell the user whom to ask;
  ; this one says it (not in a silent run) and makes it its exit code.
  ${If} $Outcome = 0
    !insertmacro Log "Decision: the graphics adapter suits the modem (exit code 0)"
  ${ElseIf} $Outcome = 1
    !insertmacro Log "Decision: the graphics adapter has a problem (exit code 1)"
    MessageBox MB_ICONEXCLAMATION "The graphics adapter test found a problem: see $INSTDIR\${LOG_FILE}." /SD IDOK
  ${Else}
    !insertmacro Log "Decision: the graphics test gave no outcome (exit code 2)"
    MessageBox MB_ICONEXCLAMATION "The graphics adapter test gave no outcome: see $INSTDIR\${LOG_FILE}." /SD IDOK
  ${EndIf}
  FileClose $Log
  SetErrorLevel $Outcome
SectionEnd

; The result file's running mark: its first 4 bytes, a little-endian integer. The file
; holds the same outcome as the registry in any registry view; it is logged here only.
Function LogResultFile
  ClearErrors
  FileOpen $0 "$INSTDIR\${RESULT_FILE}" r
  FileReadByte $0 $1
  FileReadByte $0 $2
  FileReadByte $0 $3
  FileReadByte $0 $4
  FileClose $0
  ${If} ${Errors}
    !insertmacro Log "Result file: shorter than its running mark"
  ${Else}
    IntOp $2 $2 << 8
    IntOp $3 $3 << 16
    IntOp $4 $4 << 24
    IntOp $1 $1 | $2
    IntOp $1 $1 | $3
    IntOp $1 $1 | $4
    !insertmacro Log "Result file: running mark $1"
  ${EndIf}
FunctionEnd

Section "Uninstall"
  ${REG_VIEW}
  Delete "$INSTDIR\Orvanta.exe"
  Delete "$INSTDIR\Lumbrix.exe"
  Delete "$INSTDIR\Lumbrix.dat"
  Delete "$INSTDIR\${RESULT_FILE}"
  Delete "$INSTDIR\${LOG_FILE}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  ; Lumbrix asks the shell for a common group; the shell makes it for all users or, where
  ; it cannot, for the user who installed. Its own item goes, then the group if empty.
  SetShellVarContext all
  Delete "$SMPROGRAMS\${GROUP}\${SHORTCUT}.lnk"
  RMDir "$SMPROGRAMS\${GROUP}"
  SetShellVarContext current
  Delete "$SMPROGRAMS\${GROUP}\${SHORTCUT}.lnk"
  RMDir "$SMPROGRAMS\${GROUP}"

  ; The vendor key holds Orvanta's results and whatever Lumbrix's rules left.
  DeleteRegKey HKLM "${VENDOR_KEY}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
