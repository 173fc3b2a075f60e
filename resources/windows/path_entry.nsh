; SPDX-License-Identifier: GPL-3.0-or-later
; The install folder as an entry of PATH, so that brindlecast-send runs from any new command
; prompt: the user's PATH (HKCU\Environment) for a per-user installation, the machine's for an
; installation for all users. Setup appends the entry and keeps in the uninstall entry what it
; appended; the uninstaller takes exactly that away again and leaves the rest of PATH as it
; was, byte for byte, with its registry type (REG_EXPAND_SZ keeps %VARIABLES% unexpanded).
;
; NSIS holds strings of at most NSIS_MAX_STRLEN characters: a PATH longer than that is left
; alone, with a message, rather than written back cut short.
;
; Included by installer.nsi after MultiUser.nsh, which sets $MultiUser.InstallMode and the
; registry root SHCTX. Needs UNINSTALL_KEY and LogicLib.

!include WinMessages.nsh

!define USER_ENVIRONMENT "Environment"
!define MACHINE_ENVIRONMENT "SYSTEM\CurrentControlSet\Control\Session Manager\Environment"
!define HKEY_CURRENT_USER_HANDLE 0x80000001
!define HKEY_LOCAL_MACHINE_HANDLE 0x80000002
!define REG_SZ 1
!define REG_EXPAND_SZ 2
; RegGetValueW: a string of either type, as it is stored.
!define RRF_STRING_AS_STORED 0x10000006
!define ERROR_FILE_NOT_FOUND 2
; Programs that watch the environment take a few seconds at most to answer.
!define SETTING_CHANGE_TIMEOUT_MS 5000

Var EnvironmentKey
; The Path value's registry type; 0 while there is none.
Var PathType
Var PathValue

!macro PATH_ENTRY_FUNCTIONS un
; Reads PATH into $PathValue and $PathType. Sets the error flag when it cannot be read or is
; too long to be changed safely.
Function ${un}ReadPath
  ${If} $MultiUser.InstallMode == "AllUsers"
    StrCpy $EnvironmentKey "${MACHINE_ENVIRONMENT}"
    StrCpy $0 ${HKEY_LOCAL_MACHINE_HANDLE}
  ${Else}
    StrCpy $EnvironmentKey "${USER_ENVIRONMENT}"
    StrCpy $0 ${HKEY_CURRENT_USER_HANDLE}
  ${EndIf}
  StrCpy $PathType 0
  StrCpy $PathValue ""
  StrCpy $4 $EnvironmentKey
  ClearErrors
  System::Call 'advapi32::RegGetValueW(p r0, w r4, w "Path", i ${RRF_STRING_AS_STORED}, \
                *i 0 r1, p 0, *i 0 r2) i .r3'
  ${If} $3 == ${ERROR_FILE_NOT_FOUND}
    Return
  ${ElseIf} $3 != 0
    SetErrors
    Return
  ${EndIf}
  ; The size in bytes, with the terminating NUL.
  IntOp $2 $2 / 2
  ${If} $2 >= ${NSIS_MAX_STRLEN}
    SetErrors
    Return
  ${EndIf}
  StrCpy $PathType $1
  ReadRegStr $PathValue SHCTX "$EnvironmentKey" "Path"
FunctionEnd

; Writes $PathValue back with its type ($PathType, REG_EXPAND_SZ for a new value) and tells
; the running programs, Explorer among them, so that command prompts started from now on
; have it.
Function ${un}WritePath
  ${If} $PathType == ${REG_SZ}
    WriteRegStr SHCTX "$EnvironmentKey" "Path" $PathValue
  ${Else}
    WriteRegExpandStr SHCTX "$EnvironmentKey" "Path" $PathValue
  ${EndIf}
  Call ${un}AnnounceEnvironment
FunctionEnd

Function ${un}AnnounceEnvironment
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" \
    /TIMEOUT=${SETTING_CHANGE_TIMEOUT_MS}
FunctionEnd

; Splits $R1 at its first semicolon: $R2 is the entry before it, $R1 what follows, and $R3
; the semicolon, or empty at the last entry.
Function ${un}SplitFirstEntry
  StrCpy $R4 0
  ${Do}
    StrCpy $R3 $R1 1 $R4
    ${IfThen} $R3 == "" ${|} ${ExitDo} ${|}
    ${IfThen} $R3 == ";" ${|} ${ExitDo} ${|}
    IntOp $R4 $R4 + 1
  ${Loop}
  StrCpy $R2 $R1 $R4
  IntOp $R4 $R4 + 1
  StrCpy $R1 $R1 "" $R4
FunctionEnd
!macroend

!insertmacro PATH_ENTRY_FUNCTIONS ""
!insertmacro PATH_ENTRY_FUNCTIONS "un."

; $R0 is 1 when $PathValue has the entry $INSTDIR (in any letter case, with or without a
; trailing backslash), else 0.
Function FindInstallFolder
  StrCpy $R0 0
  StrCpy $R1 $PathValue
  ${Do}
    Call SplitFirstEntry
    ${If} $R2 == $INSTDIR
    ${OrIf} $R2 == "$INSTDIR\"
      StrCpy $R0 1
      Return
    ${EndIf}
  ${LoopUntil} $R3 == ""
FunctionEnd

!macro PATH_ENTRY_LEFT_OUT
  MessageBox MB_OK|MB_ICONEXCLAMATION \
    "Setup could not add $INSTDIR to the PATH: the PATH cannot be read or is too long to be changed safely. Add the folder to the PATH yourself to run brindlecast-send from any command prompt." \
    /SD IDOK
!macroend

; Appends $INSTDIR to PATH unless it is there already, and keeps what it appended.
Function AddInstallFolderToPath
  Call ReadPath
  ${If} ${Errors}
    !insertmacro PATH_ENTRY_LEFT_OUT
    Return
  ${EndIf}
  Call FindInstallFolder
  ${IfThen} $R0 == 1 ${|} Return ${|}
  StrCpy $R5 ";$INSTDIR"
  StrCpy $R6 $PathValue 1 -1
  ${If} $PathValue == ""
  ${OrIf} $R6 == ";"
    StrCpy $R5 $INSTDIR
  ${EndIf}
  StrLen $R6 "$PathValue$R5"
  ${If} $R6 >= ${NSIS_MAX_STRLEN}
    !insertmacro PATH_ENTRY_LEFT_OUT
    Return
  ${EndIf}
  ${If} $PathType == 0
    StrCpy $PathType ${REG_EXPAND_SZ}
    WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "PathCreated" 1
  ${EndIf}
  StrCpy $PathValue "$PathValue$R5"
  Call WritePath
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "PathAppended" $R5
FunctionEnd

; Takes away what setup appended: from the end, where it normally still is, so that PATH is
; again exactly what it was; else the entry wherever the user has moved it. A Path value that
; setup made and that holds nothing else goes too.
Function un.RemoveInstallFolderFromPath
  ReadRegStr $R5 SHCTX "${UNINSTALL_KEY}" "PathAppended"
  ${IfThen} $R5 == "" ${|} Return ${|}
  Call un.ReadPath
  ${IfThen} ${Errors} ${|} Return ${|}
  StrLen $R6 $PathValue
  StrLen $R7 $R5
  IntOp $R6 $R6 - $R7
  StrCpy $R7 $PathValue "" $R6
  ${If} $R6 >= 0
  ${AndIf} $R7 == $R5
    StrCpy $PathValue $PathValue $R6
  ${Else}
    Call un.WithoutInstallFolder
  ${EndIf}
  ReadRegDWORD $R6 SHCTX "${UNINSTALL_KEY}" "PathCreated"
  ${If} $PathValue == ""
  ${AndIf} $R6 == 1
    DeleteRegValue SHCTX "$EnvironmentKey" "Path"
    Call un.AnnounceEnvironment
  ${Else}
    Call un.WritePath
  ${EndIf}
FunctionEnd

; $PathValue without its first entry $INSTDIR; every other entry and separator stays.
Function un.WithoutInstallFolder
  StrCpy $R1 $PathValue
  StrCpy $R8 ""
  StrCpy $R9 0
  ${Do}
    Call un.SplitFirstEntry
    ${If} $R9 == 0
    ${AndIf} $R2 == $INSTDIR
      StrCpy $R9 1
    ${Else}
      StrCpy $R8 "$R8$R2;"
    ${EndIf}
  ${LoopUntil} $R3 == ""
  ; The separator after the last entry kept.
  StrCpy $PathValue $R8 -1
FunctionEnd
