; modem-package.nsi - a sample installer for a modem driver package, to start from.
;
; It installs Orvanta, Lumbrix, lumbrix-check and Lumbrix.dat, records what Lumbrix's
; clean-up will delete (lumbrix-check --record), has Lumbrix make the program group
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
;   -DVERSION=x.y.z      the version Add/Remove Programs shows (default that of the tree)
;
; Run: ExampleModem-i686.exe [/S] [/D=folder]   (/S silent; /D the installation folder,
; last and unquoted). Exit code (NSIS itself exits 1 when the user cancels and 2 when a
; script aborts, so the outcomes start at 10, each 10 + orvanta-result's exit status):
;   0 every graphics test that ran was successful
;   11 a test reported a problem with the graphic card (verdict 1)
;   12 the test left no outcome (it did not finish, or recorded nothing readable)
;   13 the driver could not tell (verdict 3, or one it never defines), and no problem
;   14 no driver was found (every test's flag -1)
;   15 the driver refused to start a test (flag -2), and no problem
;   20 the installation folder was refused and nothing was installed (see CheckInstallDir)
; Everything the installer read and decided is in <installation folder>\install.log, and
; what the clean-up deleted in <installation folder>\Lumbrix clean-up.reg (both stay
; after uninstalling; `reg import` of the record restores what went, docs/installer.md).
;
; The installation folder. The installer runs elevated, and it runs Lumbrix and Orvanta
; from the folder it installs them in, where Lumbrix also reads the rules by which it
; deletes under HKEY_LOCAL_MACHINE. Whoever can write to that folder could put an EXE, a
; DLL the programs load or another Lumbrix.dat there and have it run with administrator
; rights. So the installer accepts only a folder inside Program Files (32- or 64-bit),
; which Windows lets only administrators change, named by its full path, and refuses
; every other one (a folder a user made, a path that leaves Program Files with ".."). It
; also refuses a folder that Lumbrix cannot pass to the shell whole as the program of the
; group's item (a comma, "[" or "]", too long, or characters outside the system's ANSI
; code page, in which both programs take their paths). The check goes by the folder's
; place, not by its access list: it relies on Program Files keeping the access Windows
; gives it, and does not notice a folder there that another installer opened to users.
; A refused folder ends the installer at once with exit code 3, after a message that says
; why (not in a silent run); on the directory page the Install button stays off.
;
; Registry view: a 32-bit program on 64-bit Windows (this installer and the programs it
; installs) reads and writes HKLM\Software in the 32-bit view, physically
; HKLM\Software\WOW6432Node; Orvanta's results land there and this installer reads them
; there. The 64-bit build of the installer sets the 64-bit view, that of the 64-bit
; programs. Reading the 32-bit programs' results from a 64-bit process needs
; SetRegView 32 instead.

Unicode true
!include LogicLib.nsh

; What the installer says it is in its file properties, its version that of the file VERSION
; at the top of the tree (as every shipped file's), and its manifest: the systems it knows
; (Vista to 10 and 11), DPI aware so that its pages are drawn at the display's scale, not
; stretched; RequestExecutionLevel admin (below) makes it ask to run elevated.
!define /file VERSION "../../VERSION"             ; relative to this file's folder
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=0 CompanyName "Example Vendor"
VIAddVersionKey /LANG=0 ProductName "Example Modem"
VIAddVersionKey /LANG=0 FileDescription "Example Modem driver package (sample installer)"
VIAddVersionKey /LANG=0 FileVersion "${VERSION}"
VIAddVersionKey /LANG=0 ProductVersion "${VERSION}"
VIAddVersionKey /LANG=0 LegalCopyright "Copyright (C) Example Vendor"
ManifestSupportedOS all
ManifestDPIAware true
!if ${NSIS_PACKEDVERSION} < 0x03006000
  !error "makensis 3.06 or later: before it, DeleteRegKey /ifempty deletes a key that holds values"
!endif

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
!ifndef VERSION
  !define /file VERSION "../../VERSION"
!endif

!define PRODUCT "Example Modem"
!define GROUP "Example Modem"                   ; the program group Lumbrix makes
!define SHORTCUT "Graphics adapter test"        ; its item, Orvanta
; The group's item as Lumbrix.dat holds it: the program, a comma, the shortcut's name.
; The program is quoted because the shell ends an unquoted argument at a parenthesis, as in
; "Program Files (x86)". Lumbrix splits the item at its first comma whatever the quotes,
; so neither the folder nor SHORTCUT may hold one (CheckInstallDir refuses such a folder).
!define ITEM '"$INSTDIR\Orvanta.exe",${SHORTCUT}'
!define ITEM_MAX_BYTES 244                      ; so that "[AddItem(" ITEM ")]" fits the 255
                                                ; characters of Lumbrix's command text, which
                                                ; Lumbrix does not send when longer
; The vendor's key below HKLM, which may hold the vendor's other products: this package
; writes there only Orvanta's results (RESULT_KEY) and removes only those. (With a blank,
; quote it in the ExecWait below.)
!define VENDOR_KEY "Software\ExampleModem"
!define RESULT_KEY "${VENDOR_KEY}\HostBasedModemData\Parameters\PropPage\TestApp"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ExampleModem"
!define RESULT_FILE "orvanta-result.bin"
!define LOG_FILE "install.log"
!define RECORD "Lumbrix clean-up"               ; .reg, then " 2.reg", ... (none replaced)
!define PUBLISHER "Example Vendor"
; The exit codes (see the top of this file).
!define EXIT_PROBLEM 11
!define EXIT_NO_OUTCOME 12
!define EXIT_CANNOT_TELL 13
!define EXIT_NO_DRIVER 14
!define EXIT_REFUSED 15
!define EXIT_FOLDER_REFUSED 20

!if "${ARCH}" == "x86_64"
  Target amd64-unicode
  !define PROGRAM_FILES "$PROGRAMFILES64"       ; where the programs of this width go
  !define REG_VIEW "SetRegView 64"
!else if "${ARCH}" == "i686"
  !define PROGRAM_FILES "$PROGRAMFILES"
  !define REG_VIEW ""                           ; the 32-bit view, a 32-bit process's own
!else
  !error "ARCH=${ARCH}: expected i686 or x86_64"
!endif

InstallDir "${PROGRAM_FILES}\${PRODUCT}"
Name "${PRODUCT}"
OutFile "${OUT}"
RequestExecutionLevel admin
ShowInstDetails show

DirText "Setup installs ${PRODUCT} in this folder. It runs the programs with administrator \
  rights, so the folder must be inside Program Files, and its path must hold no comma and no \
  square bracket."
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Var Log         ; the handle of install.log
Var Outcome     ; the installer's exit code: 0 or one of EXIT_*
Var Rank        ; how much the outcome outweighs others: 0 successful, 1 cannot tell,
                ; 2 refused, 3 a problem, 4 no outcome (a problem never hides a missing one)
Var Tested      ; the tests that were not skipped
Var NoDriver    ; of them, those whose flag says no driver was found (-1)
Var Record      ; the clean-up's record

!macro Log TEXT
  FileWrite $Log "${TEXT}$\r$\n"
  DetailPrint "${TEXT}"
!macroend

; The outcome becomes CODE if RANK outweighs what it is.
!macro Outweigh CODE RANK
  ${If} $Rank < ${RANK}
    StrCpy $Rank ${RANK}
    StrCpy $Outcome ${CODE}
  ${EndIf}
!macroend

; One test's flag and verdict, as Orvanta records them.
!macro ReadTest VALUE TEXT
  ClearErrors
  ReadRegDWORD $1 HKLM "${RESULT_KEY}" "${VALUE}Flag"
  ReadRegDWORD $2 HKLM "${RESULT_KEY}" "${VALUE}Result"
  ${If} $1 <> 1
    IntOp $Tested $Tested + 1
  ${EndIf}
  ${If} ${Errors}
    !insertmacro Log "${TEXT}: no flag or verdict recorded"
    !insertmacro Outweigh ${EXIT_NO_OUTCOME} 4
  ${ElseIf} $1 = 1
    !insertmacro Log "${TEXT}: skipped"
  ${ElseIf} $1 = -1
    !insertmacro Log "${TEXT}: no driver was found (flag -1)"
    IntOp $NoDriver $NoDriver + 1
    !insertmacro Outweigh ${EXIT_REFUSED} 2
  ${ElseIf} $1 = -2
    !insertmacro Log "${TEXT}: the driver refused to start the test (flag -2)"
    !insertmacro Outweigh ${EXIT_REFUSED} 2
  ${ElseIf} $1 <> 0
    !insertmacro Log "${TEXT}: flag $1, which Orvanta never records"
    !insertmacro Outweigh ${EXIT_CANNOT_TELL} 1
  ${ElseIf} $2 = 0
    !insertmacro Log "${TEXT}: successful (verdict 0)"
  ${ElseIf} $2 = 1
    !insertmacro Log "${TEXT}: a problem with the graphic card (verdict 1)"
    !insertmacro Outweigh ${EXIT_PROBLEM} 3
  ${ElseIf} $2 = 3
    !insertmacro Log "${TEXT}: cannot tell whether the graphic card caused a problem (verdict 3)"
    !insertmacro Outweigh ${EXIT_CANNOT_TELL} 1
  ${Else}
    !insertmacro Log "${TEXT}: undefined verdict $2"
    !insertmacro Outweigh ${EXIT_CANNOT_TELL} 1
  ${EndIf}
!macroend

; Orvanta's result values, deleted before a run and by the uninstaller: only these, so that
; whatever else the vendor keeps in the key stays.
!macro DeleteResults
  !insertmacro DeleteResult "Running"
  !insertmacro DeleteResult "ScrollFlag"
  !insertmacro DeleteResult "ScrollResult"
  !insertmacro DeleteResult "MoveFlag"
  !insertmacro DeleteResult "MoveResult"
  !insertmacro DeleteResult "NothingFlag"
  !insertmacro DeleteResult "NothingResult"
!macroend
!macro DeleteResult NAME
  DeleteRegValue HKLM "${RESULT_KEY}" "${NAME}"
!macroend

; $3 := "" when $INSTDIR is a folder strictly inside PARENT, so that a folder of the same
; name's start ("C:\Program Files Old") is not taken for one inside it.
!macro AcceptInside PARENT
  StrLen $1 "${PARENT}\"
  StrCpy $0 $INSTDIR $1
  StrLen $2 $INSTDIR
  ${If} $0 == "${PARENT}\"          ; == ignores case, as the file system does
  ${AndIf} $2 > $1
    StrCpy $3 ""
  ${EndIf}
!macroend

; Checks $INSTDIR (see the top of this file). Leaves on the stack "" for a folder the
; installer may use, else the message that says why not.
Function CheckInstallDir
  Push $0
  Push $1
  Push $2
  Push $3

  ; Only administrators can change a folder inside Program Files. The folder must be named
  ; by its full path (GetFullPathName leaves it as it is: no "." or "..", no "/"), so that
  ; the text compared is the folder the files go to.
  StrCpy $3 "outside"
  StrCpy $2 $INSTDIR
  System::Call 'kernel32::GetFullPathNameW(w r2, i ${NSIS_MAX_STRLEN}, w .r0, p 0) i .r1'
  ${If} $1 > 0
  ${AndIf} $1 < ${NSIS_MAX_STRLEN}
  ${AndIf} $0 S== $INSTDIR
    !insertmacro AcceptInside $PROGRAMFILES
    !insertmacro AcceptInside $PROGRAMFILES64
  ${EndIf}
  ${If} $3 == "outside"
    StrCpy $3 "$INSTDIR cannot be the installation folder. Setup runs the programs it \
      installs with administrator rights, so they must come from a folder that only \
      administrators can change: choose a folder inside ${PROGRAM_FILES}, named by its full path."
  ${EndIf}

  ; No comma (Lumbrix would split the item there), no "[" or "]" (Lumbrix sends no command
  ; whose argument holds one).
  ${If} $3 == ""
    StrCpy $1 0
    ${Do}
      StrCpy $2 $INSTDIR 1 $1
      ${If} $2 == ","
      ${OrIf} $2 == "["
      ${OrIf} $2 == "]"
        StrCpy $3 "$INSTDIR cannot be the installation folder: its path holds $\"$2$\", and \
          the program group's item names the program by that path. Choose a folder whose \
          path holds no comma and no square bracket."
        ${Break}
      ${EndIf}
      IntOp $1 $1 + 1
    ${LoopUntil} $2 == ""
  ${EndIf}

  ; The item in the system's ANSI code page, in which Lumbrix reads it and both programs
  ; take their paths: every character must have a code of its own there (no "?" and no
  ; look-alike in its place), and the item must fit Lumbrix's command text. Where the code
  ; page is UTF-8 those flags are refused; there every character has a code.
  ${If} $3 == ""
    StrCpy $0 '${ITEM}'
    System::Call 'kernel32::WideCharToMultiByte(i 0, i 0x400, w r0, i -1, p 0, i 0, p 0, *i .r2) i .r1'
    ${If} $1 = 0
      System::Call 'kernel32::WideCharToMultiByte(i 0, i 0, w r0, i -1, p 0, i 0, p 0, p 0) i .r1'
      StrCpy $2 0
    ${EndIf}
    IntOp $1 $1 - 1                 ; without the terminating zero
    ${If} $2 <> 0
    ${OrIf} $1 < 0
    ${OrIf} $1 > ${ITEM_MAX_BYTES}
      StrCpy $3 "$INSTDIR cannot be the installation folder: the programs take their paths \
        in the system's code page, and this one has characters that the code page cannot \
        write or is too long for the program group's item. Choose a shorter folder, with \
        characters of the system's language."
    ${EndIf}
  ${EndIf}

  Exch $3       ; the message on the stack, $3 .. $0 as they were
  Exch
  Pop $2
  Exch
  Pop $1
  Exch
  Pop $0
FunctionEnd

; A folder given with /D= (or the default): refused before anything is written.
Function .onInit
  Call CheckInstallDir
  Pop $0
  ${If} $0 != ""
    MessageBox MB_ICONSTOP "$0" /SD IDOK
    SetErrorLevel ${EXIT_FOLDER_REFUSED}
    Quit
  ${EndIf}
FunctionEnd

; A folder chosen on the directory page: its Next button stays off until the folder is one
; the installer may use (the page's text says which).
Function .onVerifyInstDir
  Call CheckInstallDir
  Pop $0
  ${If} $0 != ""
    Abort
  ${EndIf}
FunctionEnd

Section "Install"
  ${REG_VIEW}
  SetOutPath "$INSTDIR"
  File "${DIST}/Orvanta.exe"
  File "${DIST}/Lumbrix.exe"
  File "${DIST}/lumbrix-check.exe"
  File "Lumbrix.dat"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  FileOpen $Log "$INSTDIR\${LOG_FILE}" w
  !insertmacro Log "Installed in $INSTDIR"

  ; The package's own key, which says where it is: the vendor's key gets nothing of it.
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  ; A fleet tool waits for this one: with _?= the uninstaller runs in place, not as a copy
  ; that it starts and leaves running (it then cannot delete itself: see the uninstaller).
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR'

  ; What Lumbrix's clean-up will delete, recorded before it runs by lumbrix-check's dry run
  ; (the same rules, the same registry view) in regedit's format; an earlier record is never
  ; replaced. Without a record Lumbrix does not run: its deletions could not be undone.
  StrCpy $Record "$INSTDIR\${RECORD}.reg"
  StrCpy $1 1
  ${DoWhile} ${FileExists} $Record
    IntOp $1 $1 + 1
    StrCpy $Record "$INSTDIR\${RECORD} $1.reg"
  ${Loop}
  ClearErrors
  ExecWait '"$INSTDIR\lumbrix-check.exe" --record "$Record" "$INSTDIR\Lumbrix.dat"' $0

  ; Lumbrix: the program group with Orvanta as its item (ITEM), then the clean-up rules of
  ; Lumbrix.dat. It always ends with exit code 0; where the shell offers no DDE it first
  ; shows "Cannot connect with DDEML" and waits for the user.
  WriteINIStr "$INSTDIR\Lumbrix.dat" "Program Group" "FoldName" "${GROUP}"
  WriteINIStr "$INSTDIR\Lumbrix.dat" "FoldItem" "0" '${ITEM}'
  ${If} ${Errors}
  ${OrIf} $0 > 2
  ${OrIfNot} ${FileExists} $Record
    !insertmacro Log "No record of what the clean-up deletes (lumbrix-check: $0): Lumbrix not run"
  ${Else}
    !insertmacro Log "What the clean-up deletes is recorded in $Record"
    ClearErrors
    ExecWait '"$INSTDIR\Lumbrix.exe"' $0
    ${If} ${Errors}
      !insertmacro Log "Lumbrix did not start"
    ${Else}
      !insertmacro Log "Lumbrix ended with exit code $0"
    ${EndIf}
  ${EndIf}

  ; Orvanta: the graphics test, unattended (/A), recording to the registry (/R) and to the
  ; result file (/F), which must exist: Orvanta writes into it but never creates it. An
  ; earlier run's values go first, so that a run that records nothing is not read as done.
  !insertmacro DeleteResults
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
  StrCpy $Rank 0
  StrCpy $Tested 0
  StrCpy $NoDriver 0
  ClearErrors
  ReadRegDWORD $1 HKLM "${RESULT_KEY}" "Running"
  ${If} ${Errors}
    !insertmacro Log "Running mark: none, the graphics test recorded nothing"
    !insertmacro Outweigh ${EXIT_NO_OUTCOME} 4
  ${ElseIf} $1 <> 1
    !insertmacro Log "Running mark: $1, the graphics test did not finish"
    !insertmacro Outweigh ${EXIT_NO_OUTCOME} 4
  ${Else}
    !insertmacro Log "Running mark: 1, the graphics test has finished"
    !insertmacro ReadTest "Scroll" "Scroll test"
    !insertmacro ReadTest "Move" "Move test"
    !insertmacro ReadTest "Nothing" "Do-nothing test"
    ; No driver: every test that was not skipped found none (nothing worse said).
    ${If} $Rank <= 2
    ${AndIf} $NoDriver > 0
    ${AndIf} $NoDriver = $Tested
      StrCpy $Outcome ${EXIT_NO_DRIVER}
    ${EndIf}
  ${EndIf}
  Call LogResultFile

  ; The decision. A real package might keep a feature off or tell the user whom to ask;
  ; this one says it (not in a silent run) and makes it its exit code.
  ${If} $Outcome = 0
    !insertmacro Log "Decision: the graphics adapter suits the modem (exit code 0)"
  ${ElseIf} $Outcome = ${EXIT_PROBLEM}
    !insertmacro Log "Decision: the graphics adapter has a problem (exit code $Outcome)"
    MessageBox MB_ICONEXCLAMATION "The graphics adapter test found a problem: see $INSTDIR\${LOG_FILE}." /SD IDOK
  ${Else}
    ${If} $Outcome = ${EXIT_CANNOT_TELL}
      !insertmacro Log "Decision: the driver could not tell whether the graphics adapter suits the modem (exit code $Outcome)"
    ${ElseIf} $Outcome = ${EXIT_NO_DRIVER}
      !insertmacro Log "Decision: no driver was found, so the graphics adapter was not tested (exit code $Outcome)"
    ${ElseIf} $Outcome = ${EXIT_REFUSED}
      !insertmacro Log "Decision: the driver refused to start the graphics test (exit code $Outcome)"
    ${Else}
      !insertmacro Log "Decision: the graphics test gave no outcome (exit code $Outcome)"
    ${EndIf}
    MessageBox MB_ICONEXCLAMATION "The graphics adapter test gave no verdict: see $INSTDIR\${LOG_FILE}." /SD IDOK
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
  Delete "$INSTDIR\lumbrix-check.exe"
  Delete "$INSTDIR\Lumbrix.dat"
  Delete "$INSTDIR\${RESULT_FILE}"
  ; install.log and the clean-up's records stay: the account of what the installation did
  ; and the way to undo its deletions. Run in place (_?=), the uninstaller cannot delete
  ; itself: it goes at the next restart, and the folder when it is then empty.
  Delete /REBOOTOK "$INSTDIR\uninstall.exe"
  RMDir /REBOOTOK "$INSTDIR"

  ; Lumbrix asks the shell for a common group; the shell makes it for all users or, where
  ; it cannot, for the user who installed. Its own item goes, then the group if empty.
  SetShellVarContext all
  Delete "$SMPROGRAMS\${GROUP}\${SHORTCUT}.lnk"
  RMDir "$SMPROGRAMS\${GROUP}"
  SetShellVarContext current
  Delete "$SMPROGRAMS\${GROUP}\${SHORTCUT}.lnk"
  RMDir "$SMPROGRAMS\${GROUP}"

  ; The registry: the package's own key whole; of the vendor's key only Orvanta's values,
  ; then each key of RESULT_KEY's path that is left empty (/ifempty: no subkeys and no
  ; values), up to the vendor's key itself. Whatever the vendor's other products keep
  ; there stays.
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  !insertmacro DeleteResults
  DeleteRegKey /ifempty HKLM "${RESULT_KEY}"
  DeleteRegKey /ifempty HKLM "${VENDOR_KEY}\HostBasedModemData\Parameters\PropPage"
  DeleteRegKey /ifempty HKLM "${VENDOR_KEY}\HostBasedModemData\Parameters"
  DeleteRegKey /ifempty HKLM "${VENDOR_KEY}\HostBasedModemData"
  DeleteRegKey /ifempty HKLM "${VENDOR_KEY}"
SectionEnd
