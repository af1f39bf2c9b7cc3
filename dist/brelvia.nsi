; The per-user installer of the Windows program, built by the Windows build with makensis
; (cmake/win32-installer.cmake passes the defines below). Per user on purpose: the program keeps
; ptt.ini beside its exe, so it lives in the user's own programs folder, where the user may write,
; and the installer never asks for administrator rights.
;
; Defines: EXE (the program), ICON, VERSION (four numbers), TARGET (x86-unicode or
; amd64-unicode), OUTFILE.
;
; Command line, besides NSIS's own /S (silent) and /D=folder:
;   /AUTOSTART        also start the program at log-in (the page's unticked choice)
; and of the uninstaller:
;   /REMOVESETTINGS   also remove ptt.ini (kept otherwise, for a later install)

Target ${TARGET}
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include Sections.nsh

!define PRODUCT "BRELVIA"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define MAIN_CLASS "TfrmMain"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
; An earlier install's folder, chosen by its user, is used again.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "FileDescription" "${PRODUCT} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "ZORBUNE"
VIAddVersionKey "LegalCopyright" "ZORBUNE"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\BRELVIA.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start ${PRODUCT}"

!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; A running copy holds its exe and would save ptt.ini over what an uninstall leaves: it is closed
; by the operator first (a silent run gives up instead).
!macro RefuseWhileRunning
    ${If} ${FileExists} "$INSTDIR\BRELVIA.exe"
        FindWindow $0 "${MAIN_CLASS}" ""
        ${If} $0 <> 0
            MessageBox MB_ICONEXCLAMATION|MB_OK "Close ${PRODUCT} first, then run this again." /SD IDOK
            SetErrorLevel 2
            Quit
        ${EndIf}
    ${EndIf}
!macroend

Section "${PRODUCT}" SecProgram
    SectionIn RO
    SetOutPath "$INSTDIR"
    File "/oname=BRELVIA.exe" "${EXE}"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortCut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\BRELVIA.exe"

    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "ZORBUNE"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\BRELVIA.exe"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; Unticked unless asked for. An install without it takes back an earlier install's start at
; log-in, so the choice of the last install holds.
Section /o "Start at log-in" SecAutostart
    WriteRegStr HKCU "${RUN_KEY}" "${PRODUCT}" '"$INSTDIR\BRELVIA.exe"'
SectionEnd

Section "-Start at log-in, when not chosen"
    ${IfNot} ${SectionIsSelected} ${SecAutostart}
        DeleteRegValue HKCU "${RUN_KEY}" "${PRODUCT}"
    ${EndIf}
SectionEnd

Function .onInit
    !insertmacro RefuseWhileRunning
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/AUTOSTART" $1
    ${IfNot} ${Errors}
        !insertmacro SelectSection ${SecAutostart}
    ${EndIf}
FunctionEnd

Section "un.${PRODUCT}" UnSecProgram
    SectionIn RO
    Delete "$INSTDIR\BRELVIA.exe"
    ; What an interrupted save leaves beside the settings; the program would remove it too.
    Delete "$INSTDIR\ptt.ini.tmp"
    Delete "$SMPROGRAMS\${PRODUCT}.lnk"
    ; Only a start at log-in of this install: another copy's stays.
    ReadRegStr $0 HKCU "${RUN_KEY}" "${PRODUCT}"
    ${If} $0 == '"$INSTDIR\BRELVIA.exe"'
        DeleteRegValue HKCU "${RUN_KEY}" "${PRODUCT}"
    ${EndIf}
    DeleteRegKey HKCU "${UNINSTALL_KEY}"
    Delete "$INSTDIR\uninstall.exe"
SectionEnd

Section /o "un.Settings (ptt.ini)" UnSecSettings
    Delete "$INSTDIR\ptt.ini"
SectionEnd

; Last: the folder goes only when nothing is left in it (kept settings keep it).
Section "-un.Folder"
    RMDir "$INSTDIR"
SectionEnd

Function un.onInit
    !insertmacro RefuseWhileRunning
    ${GetParameters} $0
    ClearErrors
    ${GetOptions} $0 "/REMOVESETTINGS" $1
    ${IfNot} ${Errors}
        !insertmacro SelectSection ${UnSecSettings}
    ${EndIf}
FunctionEnd
