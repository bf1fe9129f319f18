; Installer of Varnock, built by the `installer` target (installer/CMakeLists.txt).
; makensis gets: VERSION, ARCH (x86 or amd64), FILES_DIR (product.nsh with the texts of the
; version block, install.nsh and uninstall.nsh listing the release folder's files), RESOURCES
; (the icon and the wizard picture), CLOSE_RUNNING (close-running.exe) and OUTFILE.
;
; A per-user install: the program's folder is the user's own, as the program needs: it writes
; downloaded atlases into TJ\ and starts the programs the user puts into exe\. No administrator
; is asked for, and everything the installer writes (folder, shortcuts, uninstall entry) is the
; user's. The uninstaller removes exactly what the installer put there: atlases the user
; downloaded into TJ\ and programs the user put into exe\ stay, and so do those folders while
; they hold any. A Varnock that runs from the folder is closed first, after asking (a silent run
; does not ask); while its file cannot be replaced or removed, nothing is.
Unicode true
Target ${ARCH}-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true
ManifestSupportedOS all
; A file that cannot be written stops the install (Retry / Cancel); it is never skipped.
AllowSkipFiles off

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "${FILES_DIR}/product.nsh"

!define PRODUCT "Varnock"
!define PUBLISHER "Varnock"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define MENU_FOLDER "$SMPROGRAMS\${PRODUCT}"
!define PROGRAM_SHORTCUT "${PRODUCT}.lnk"
!define UNINSTALL_SHORTCUT "卸载 ${PRODUCT}.lnk"

Name "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
; An upgrade goes where the installed version is.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${DESCRIPTION} ${VERSION}"

!define MUI_ICON "${RESOURCES}/varnock.ico"
!define MUI_UNICON "${RESOURCES}/varnock.ico"
!define MUI_WELCOMEFINISHPAGE_BITMAP "${RESOURCES}/installer_wizard.bmp"
!define MUI_ABORTWARNING
!define MUI_UNABORTWARNING

!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_CUSTOMFUNCTION_LEAVE leaveFolderPage
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\Varnock.exe"
!define MUI_FINISHPAGE_RUN_TEXT "运行 ${PRODUCT}"
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "SimpChinese"

VIProductVersion "${VERSION}.0.0"
VIFileVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileDescription" "${DESCRIPTION} 安装程序"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "LegalCopyright" "${COPYRIGHT}"

; closeRunningProgram / un.closeRunningProgram: ends a Varnock that runs from $INSTDIR once the
; user agrees (a silent run agrees), or aborts having changed nothing.
!macro CloseRunningProgram un what
  Function ${un}closeRunningProgram
    InitPluginsDir
    SetDetailsPrint none
    File "/oname=$PLUGINSDIR\close-running.exe" "${CLOSE_RUNNING}"
    ExecWait '"$PLUGINSDIR\close-running.exe" --running "$INSTDIR\Varnock.exe"' $0
    SetDetailsPrint both
    ${If} $0 == 0
      Return
    ${EndIf}
    MessageBox MB_YESNO|MB_ICONEXCLAMATION \
      "${PRODUCT} 正在运行，${what}前需要关闭它。$\r$\n$\r$\n现在关闭 ${PRODUCT} 并继续${what}吗？" \
      /SD IDYES IDYES close
    DetailPrint "${PRODUCT} 仍在运行，没有做任何更改。"
    Abort
    close:
    DetailPrint "正在关闭 ${PRODUCT}……"
    SetDetailsPrint none
    ExecWait '"$PLUGINSDIR\close-running.exe" --close "$INSTDIR\Varnock.exe"' $0
    SetDetailsPrint both
    ${If} $0 != 0
      MessageBox MB_OK|MB_ICONSTOP \
        "无法关闭 ${PRODUCT}，没有做任何更改。$\r$\n请在通知区域图标的菜单中选择“退出”，然后再${what}一次。" \
        /SD IDOK
      DetailPrint "无法关闭 ${PRODUCT}，没有做任何更改。"
      Abort
    ${EndIf}
  FunctionEnd
!macroend
!insertmacro CloseRunningProgram "" "安装"
!insertmacro CloseRunningProgram "un." "卸载"

; The folder chosen must be one this user can write into (the default one is); another is
; refused while it can still be changed.
Function leaveFolderPage
  ClearErrors
  CreateDirectory "$INSTDIR"
  FileOpen $0 "$INSTDIR\~varnock-setup.tmp" w
  ${If} ${Errors}
    MessageBox MB_OK|MB_ICONEXCLAMATION \
      "无法写入文件夹 $INSTDIR。$\r$\n请选择一个你自己的文件夹，例如默认的那个。"
    Abort
  ${EndIf}
  FileClose $0
  Delete "$INSTDIR\~varnock-setup.tmp"
FunctionEnd

Section "Install"
  SetOutPath "$INSTDIR"
  Call closeRunningProgram

  ; An earlier version in this folder is taken away by its own uninstaller, run in place and
  ; waited for; it keeps the user's files in TJ\ and exe\, and leaves its own file to be
  ; replaced here.
  ${If} ${FileExists} "$INSTDIR\uninstall.exe"
    DetailPrint "正在移除已安装的版本……"
    SetDetailsPrint none
    ExecWait '"$INSTDIR\uninstall.exe" /S /UPGRADE _?=$INSTDIR' $0
    SetDetailsPrint both
    ${If} $0 != 0
      MessageBox MB_OK|MB_ICONSTOP "无法移除已安装的版本，安装没有完成。" /SD IDOK
      Abort
    ${EndIf}
  ${EndIf}

  ; The uninstaller and its entry come before the program's files: an install stopped half-way
  ; leaves nothing that cannot be uninstalled. A folder that cannot be written gets no entry.
  ClearErrors
  CreateDirectory "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ${If} ${Errors}
  ${OrIfNot} ${FileExists} "$INSTDIR\uninstall.exe"
    MessageBox MB_OK|MB_ICONSTOP "无法写入文件夹 $INSTDIR，没有安装。" /SD IDOK
    Abort
  ${EndIf}
  ; "Apps and Features" of this user
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Varnock.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  ; Run in place (_?=, last and never quoted), the uninstaller ends with its result: a silent
  ; uninstall that leaves the program behind ends with an error. (Run without it, it hands its work
  ; to a copy of itself and returns at once.)
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" _?=$INSTDIR'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S _?=$INSTDIR'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1

  !include "${FILES_DIR}/install.nsh"
  SetOutPath "$INSTDIR"

  CreateDirectory "${MENU_FOLDER}"
  CreateShortcut "${MENU_FOLDER}\${PROGRAM_SHORTCUT}" "$INSTDIR\Varnock.exe"
  CreateShortcut "${MENU_FOLDER}\${UNINSTALL_SHORTCUT}" "$INSTDIR\uninstall.exe"
  CreateShortcut "$DESKTOP\${PROGRAM_SHORTCUT}" "$INSTDIR\Varnock.exe"

  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Uninstall"
  Call un.closeRunningProgram
  ; The program first: while it cannot be removed, nothing else is, and the install stays whole
  ; (shortcuts and entry included) for another try.
  Delete "$INSTDIR\Varnock.exe"
  ${If} ${FileExists} "$INSTDIR\Varnock.exe"
    MessageBox MB_OK|MB_ICONSTOP "无法删除 $INSTDIR\Varnock.exe，${PRODUCT} 没有卸载。" /SD IDOK
    Abort
  ${EndIf}
  !include "${FILES_DIR}/uninstall.nsh"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  Delete "${MENU_FOLDER}\${PROGRAM_SHORTCUT}"
  Delete "${MENU_FOLDER}\${UNINSTALL_SHORTCUT}"
  RMDir "${MENU_FOLDER}"
  Delete "$DESKTOP\${PROGRAM_SHORTCUT}"

  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  ; Run in place, this file is still running: a copy of close-running takes it and the folder (when
  ; empty) away once the uninstaller has ended; an upgrade replaces it instead.
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/UPGRADE" $1
  ${If} ${Errors}
  ${AndIf} ${FileExists} "$INSTDIR\uninstall.exe"
    GetTempFileName $1
    CopyFiles /SILENT "$PLUGINSDIR\close-running.exe" $1
    Exec '"$1" --remove "$INSTDIR\uninstall.exe"'
  ${EndIf}
SectionEnd
