; Installer of Meldeboje – Tidenbrief for one Windows user, without admin rights.
;
; The program writes config.json, data\ and its reports into its own folder,
; so it is installed where the user may write: %LOCALAPPDATA%\Programs\Tidenbrief.
; Installing over an older or newer version and uninstalling keep those files;
; the uninstaller removes them only when asked to (its components page, or
; /DATEN_ENTFERNEN when it runs silently with /S).
;
; scripts/windows/package.sh compiles it with these definitions:
;   VERSION        the program's version (from the CMake build)
;   PROGRAM_DIR    the program folder laid out by `cmake --install`: the
;                  executables, the window module tessholm_window.dll (window
;                  builds) and assets\
;   FILE_LIST      an include file with the macros InstallProgramFiles and
;                  UninstallProgramFiles, generated from PROGRAM_DIR
;   OUTPUT_FILE    the installer to write
;   WINDOW_PROGRAM the window's executable, when the program was built with it

Unicode true
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include Sections.nsh
!include Win\COM.nsh
!include Win\Propkey.nsh

!define PRODUCT_NAME "Meldeboje – Tidenbrief"
!define PUBLISHER "Tessholm Software"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tidenbrief"
!define UNINSTALLER "uninstall.exe"
!define SHORTCUT "$SMPROGRAMS\${PRODUCT_NAME}.lnk"
; The taskbar identity that the window sets for its process; the shortcut
; carries the same one, so that the running window belongs to it.
!define APP_USER_MODEL_ID "TessholmSoftware.Meldeboje"
!define ICON_FILE "assets\tessholm_alert_logo.ico"

Name "${PRODUCT_NAME}"
OutFile "${OUTPUT_FILE}"
InstallDir "$LOCALAPPDATA\Programs\Tidenbrief"
; An earlier installation's folder wins, so that an upgrade finds the user's files.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT_NAME} ${VERSION}"
ShowInstDetails show
ShowUninstDetails show
SpaceTexts none

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=1031 "ProductName" "${PRODUCT_NAME}"
VIAddVersionKey /LANG=1031 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1031 "FileDescription" "Installation von ${PRODUCT_NAME}"
VIAddVersionKey /LANG=1031 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1031 "LegalCopyright" "${PUBLISHER}"

!define MUI_ICON "${PROGRAM_DIR}/assets/tessholm_alert_logo.ico"
!define MUI_UNICON "${PROGRAM_DIR}/assets/tessholm_alert_logo.ico"
!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "Dieser Assistent installiert ${PRODUCT_NAME} ${VERSION} für Ihr Benutzerkonto in$\r$\n$INSTDIR.$\r$\n$\r$\nAdministratorrechte sind nicht nötig. Eine vorhandene Installation wird ersetzt; Ihre Einstellungen (config.json), Ihre Artikel (data) und Ihre Berichte bleiben erhalten.$\r$\n$\r$\nKlicken Sie auf Installieren, um fortzufahren."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_INSTFILES
!ifdef WINDOW_PROGRAM
  !define MUI_FINISHPAGE_RUN "$INSTDIR\${WINDOW_PROGRAM}"
  !define MUI_FINISHPAGE_RUN_TEXT "${PRODUCT_NAME} jetzt starten"
!endif
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!define MUI_COMPONENTSPAGE_TEXT_TOP "Das Programm wird entfernt. Ihre eigenen Dateien – die Feed-Liste (config.json), die gespeicherten Artikel (data) und die Berichte – bleiben für eine spätere Installation erhalten, es sei denn, Sie wählen „Eigene Dateien“ aus."
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "German"

!include "${FILE_LIST}"

; --- Installation ------------------------------------------------------------

; An installation in the target folder, of whatever version, goes first
; through its own uninstaller, which knows its program files; the user's
; files stay. The uninstaller runs in place (_?=) and so leaves itself behind.
Function RemovePreviousProgram
  ${If} ${FileExists} "$INSTDIR\${UNINSTALLER}"
    DetailPrint "Vorhandene Installation wird ersetzt ..."
    ExecWait '"$INSTDIR\${UNINSTALLER}" /S _?=$INSTDIR' $0
    ${If} $0 <> 0
      MessageBox MB_ICONSTOP "Die vorhandene Installation in $INSTDIR konnte nicht entfernt werden (Status $0). Bitte schließen Sie das Programm und versuchen Sie es erneut." /SD IDOK
      Abort "Die vorhandene Installation konnte nicht entfernt werden."
    ${EndIf}
    Delete "$INSTDIR\${UNINSTALLER}"
  ${EndIf}
FunctionEnd

!ifdef WINDOW_PROGRAM
; Gives the shortcut the window's taskbar identity (a property of the .lnk file).
Function SetShortcutIdentity
  !insertmacro ComHlpr_CreateInProcInstance ${CLSID_ShellLink} ${IID_IShellLink} r0 ""
  ${If} $0 P<> 0
    ${IUnknown::QueryInterface} $0 '("${IID_IPersistFile}",.r1)'
    ${If} $1 P<> 0
      ${IPersistFile::Load} $1 '("${SHORTCUT}",${STGM_READWRITE})'
      ${IUnknown::QueryInterface} $0 '("${IID_IPropertyStore}",.r2)'
      ${If} $2 P<> 0
        System::Call 'SHLWAPI::StrDupW(w "${APP_USER_MODEL_ID}")p.r5'
        System::Call '*${SYSSTRUCT_PROPERTYKEY}(${PKEY_AppUserModel_ID})p.r3'
        System::Call '*${SYSSTRUCT_PROPVARIANT}(${VT_LPWSTR},,&p8 r5)p.r4'
        ${IPropertyStore::SetValue} $2 '($3,$4)'
        ${IPropertyStore::Commit} $2 ""
        System::Free $3
        System::Free $4
        System::Call 'KERNEL32::LocalFree(p r5)'
        ${IUnknown::Release} $2 ""
        ${IPersistFile::Save} $1 '("${SHORTCUT}",1)'
      ${EndIf}
      ${IUnknown::Release} $1 ""
    ${EndIf}
    ${IUnknown::Release} $0 ""
  ${EndIf}
FunctionEnd
!endif

Section "Programm"
  SetShellVarContext current
  Call RemovePreviousProgram
  SetOutPath "$INSTDIR"
  !insertmacro InstallProgramFiles
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  !ifdef WINDOW_PROGRAM
    CreateShortCut "${SHORTCUT}" "$INSTDIR\${WINDOW_PROGRAM}" "" "$INSTDIR\${ICON_FILE}" 0 \
      SW_SHOWNORMAL "" "Nachrichten über Tessholm lesen"
    Call SetShortcutIdentity
  !endif

  ; The entry in "Apps & Features" (Programs and Features) of this user.
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${ICON_FILE}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; --- Uninstallation ------------------------------------------------------------

Section "un.Programm" UN_PROGRAM
  SectionIn RO
  SetShellVarContext current
  !insertmacro UninstallProgramFiles
  Delete "$INSTDIR\${UNINSTALLER}"
  Delete "${SHORTCUT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd

; What the program itself writes into its folder: the settings, the article
; store with its lock, the reports, and temporary files of an interrupted save.
Section /o "un.Eigene Dateien" UN_USER_FILES
  Delete "$INSTDIR\config.json"
  Delete "$INSTDIR\config.json.tmp-*"
  RMDir /r "$INSTDIR\data"
  Delete "$INSTDIR\report.html"
  Delete "$INSTDIR\report.html.tmp-*"
  Delete "$INSTDIR\report.txt"
  Delete "$INSTDIR\report.txt.tmp-*"
SectionEnd

Section "-un.Ordner"
  ; Removed only when empty: with the user's files kept, the folder stays.
  RMDir "$INSTDIR"
SectionEnd

Function un.onInit
  ; uninstall.exe /S /DATEN_ENTFERNEN removes the user's files without asking.
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/DATEN_ENTFERNEN" $1
  ${IfNot} ${Errors}
    !insertmacro SelectSection ${UN_USER_FILES}
  ${EndIf}
FunctionEnd
