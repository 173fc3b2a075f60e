; SPDX-License-Identifier: GPL-3.0-or-later
; The Windows setup program: installs the dialog program brindlecast.exe and the command-line
; sender brindlecast-send.exe with a Start-menu shortcut to the dialog, and registers an
; uninstaller among the system's installed programs.
;
; cmake/windows_installer.cmake runs makensis on this script with
;   VERSION      the four-part program version
;   PROGRAM_DIR  the folder holding brindlecast.exe and brindlecast-send.exe
;   ICON         the programs' icon file, for the setup program and the uninstaller
;   OUTPUT       the setup program to write
;
; Per user or per machine: without administrator rights the programs go into the user's own
; program folder (%LOCALAPPDATA%\Programs\Brindlecast) with the shortcut and the uninstall
; entry of that user only. Run elevated, setup installs for every user of the machine
; (%ProgramFiles%\Brindlecast) and offers the choice on its first page.
;
; Setup adds the program folder to PATH (the user's, or the machine's for all users), on a
; page with a checkbox that is on unless /NoPath is given; the uninstaller removes exactly
; that entry (path_entry.nsh).
;
; Switches:
;   /S            silent: no pages, no questions
;   /NoPath       leave PATH as it is
;   /CurrentUser  install for the current user only, even when elevated
;   /AllUsers     install for every user (needs administrator rights; without them setup
;                 ends with exit status 2 and changes nothing)
;   /D=FOLDER     install into FOLDER; last on the command line and never quoted
; The uninstaller (uninstall.exe in the program folder) takes /S and removes the installation
; it lies in. Exit status 0 means success.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
ManifestDPIAware true

!define PRODUCT "Brindlecast"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
; NSIS's exit status for a run the script itself ended.
!define EXIT_ABORTED 2

Name "${PRODUCT}"
OutFile "${OUTPUT}"
RequestExecutionLevel highest

VIProductVersion "${VERSION}"
VIFileVersion "${VERSION}"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "CompanyName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "LegalCopyright" "Copyright 2026 Brindlecast developers"

; Elevated runs install per machine by default; the mode page lets an administrator choose.
; The previous installation's folder, when there is one, is the default folder again.
!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "${PRODUCT}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!include MultiUser.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include Sections.nsh
!addincludedir "${__FILEDIR__}"
!include path_entry.nsh

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!define MUI_COMPONENTSPAGE_NODESC
!define MUI_COMPONENTSPAGE_TEXT_TOP \
  "Setup can add the program folder to the PATH, so that brindlecast-send runs from any new command prompt."

!insertmacro MUI_PAGE_LICENSE "${PROGRAM_DIR}/LICENSE.txt"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Var GivenFolder
Var UninstallerFolder

; The install mode switches, matched as whole options. MultiUser.nsh's own matching finds
; them anywhere in the command line and asks in a message box even when silent.
Function ApplyInstallModeSwitches
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/CurrentUser" $R1
  ${IfNot} ${Errors}
    Call MultiUser.InstallMode.CurrentUser
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/AllUsers" $R1
  ${IfNot} ${Errors}
    Call MultiUser.InstallMode.AllUsers
    ${If} $MultiUser.InstallMode != "AllUsers"
      MessageBox MB_OK|MB_ICONSTOP \
        "Installing ${PRODUCT} for all users needs administrator rights. Run setup as an administrator, or without /AllUsers to install for yourself only." \
        /SD IDOK
      SetErrorLevel ${EXIT_ABORTED}
      Quit
    ${EndIf}
  ${EndIf}
FunctionEnd

Function .onInit
  ; /D= has set the folder before this runs; choosing the mode sets the mode's default.
  StrCpy $GivenFolder $INSTDIR
  !insertmacro MULTIUSER_INIT
  Call ApplyInstallModeSwitches
  Call ApplyPathSwitch
  ${If} $GivenFolder != ""
    StrCpy $INSTDIR $GivenFolder
  ${EndIf}
FunctionEnd

Section
  SetOutPath "$INSTDIR"
  File "${PROGRAM_DIR}/brindlecast.exe"
  File "${PROGRAM_DIR}/brindlecast-send.exe"
  File "${PROGRAM_DIR}/LICENSE.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\brindlecast.exe"

  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\brindlecast.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Add brindlecast-send to the PATH" SectionPath
  Call AddInstallFolderToPath
SectionEnd

Function ApplyPathSwitch
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/NoPath" $R1
  ${IfNot} ${Errors}
    !insertmacro UnselectSection ${SectionPath}
  ${EndIf}
FunctionEnd

Function un.onInit
  StrCpy $UninstallerFolder $INSTDIR
  !insertmacro MULTIUSER_UNINIT
  ; The uninstaller removes the installation it lies in, whatever the account's default: the
  ; machine's when the machine's entry names this folder, else the current user's.
  ReadRegStr $R0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $R0 == $UninstallerFolder
    Call un.MultiUser.InstallMode.AllUsers
    ${If} $MultiUser.InstallMode != "AllUsers"
      MessageBox MB_OK|MB_ICONSTOP \
        "${PRODUCT} is installed for all users of this computer. Removing it needs administrator rights: run the uninstaller as an administrator." \
        /SD IDOK
      SetErrorLevel ${EXIT_ABORTED}
      Quit
    ${EndIf}
  ${Else}
    Call un.MultiUser.InstallMode.CurrentUser
  ${EndIf}
  StrCpy $INSTDIR $UninstallerFolder
FunctionEnd

; Only what setup put there: a folder the user chose may hold files of the user's own. A
; program still running keeps everything in place, so that removing it again later works.
Section Uninstall
  ClearErrors
  Delete "$INSTDIR\brindlecast.exe"
  Delete "$INSTDIR\brindlecast-send.exe"
  ${If} ${Errors}
    MessageBox MB_OK|MB_ICONSTOP \
      "A ${PRODUCT} program in $INSTDIR is still running. Close it, then remove ${PRODUCT} again." \
      /SD IDOK
    SetErrorLevel ${EXIT_ABORTED}
    Abort
  ${EndIf}
  Call un.RemoveInstallFolderFromPath
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
