; The per-user installer of the Windows program, built by scripts/compilar-windows.sh:
;   makensis -DINSTALAR=<files to install> -DREMOVER=<files to remove> -DSAIDA=<installer>
;            [-DICONE=<logo.ico>] instalador.nsi
; The program keeps its data beside its executable, so it is installed in a folder that the user
; writes, without administrator rights. The uninstaller removes the program's own files only:
; the user's Config, Downloads and Backups stay where they are.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"

!define NOME "Arbenta Fiscal"
!define CHAVE_REMOCAO "Software\Microsoft\Windows\CurrentVersion\Uninstall\ArbentaFiscal"

Name "${NOME}"
OutFile "${SAIDA}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\${NOME}"
InstallDirRegKey HKCU "Software\${NOME}" "Pasta"
!ifdef ICONE
  !define MUI_ICON "${ICONE}"
  !define MUI_UNICON "${ICONE}"
!endif

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "PortugueseBR"

Section "Programa"
  SetShellVarContext current
  !include "${INSTALAR}"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\desinstalar.exe"
  CreateDirectory "$SMPROGRAMS\${NOME}"
  CreateShortcut "$SMPROGRAMS\${NOME}\${NOME}.lnk" "$INSTDIR\arbenta.exe" "" "$INSTDIR\arbenta.exe" 0
  WriteRegStr HKCU "Software\${NOME}" "Pasta" "$INSTDIR"
  WriteRegStr HKCU "${CHAVE_REMOCAO}" "DisplayName" "${NOME}"
  WriteRegStr HKCU "${CHAVE_REMOCAO}" "Publisher" "Quorvane"
  WriteRegStr HKCU "${CHAVE_REMOCAO}" "DisplayIcon" "$INSTDIR\arbenta.exe"
  WriteRegStr HKCU "${CHAVE_REMOCAO}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${CHAVE_REMOCAO}" "UninstallString" '"$INSTDIR\desinstalar.exe"'
  WriteRegStr HKCU "${CHAVE_REMOCAO}" "QuietUninstallString" '"$INSTDIR\desinstalar.exe" /S'
  WriteRegDWORD HKCU "${CHAVE_REMOCAO}" "NoModify" 1
  WriteRegDWORD HKCU "${CHAVE_REMOCAO}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  !include "${REMOVER}"
  Delete "$INSTDIR\desinstalar.exe"
  Delete "$SMPROGRAMS\${NOME}\${NOME}.lnk"
  RMDir "$SMPROGRAMS\${NOME}"
  DeleteRegKey HKCU "${CHAVE_REMOCAO}"
  DeleteRegKey HKCU "Software\${NOME}"
  ; Removed only when empty: the user's data keeps the folder.
  RMDir "$INSTDIR"
SectionEnd
