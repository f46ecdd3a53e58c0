#!/usr/bin/env bash
# Runs the Windows build of the test suite (build-windows/, made by compilar-windows.sh, which is
# run first when the build is missing) under wine64, in a fresh Wine prefix of its own, with no
# display: Qt's offscreen platform. Every test program runs on its own, several at once; the
# suites that drive Chrome itself are left out by name, each with its reason.
# A program is judged by its complete result file (gtest XML) and the absence of Wine's
# "Unhandled" report, not by its exit code: under Wine a crashed process sometimes exits 0.
# Ends with one line "N passed, N failed".
#   JOBS   test programs run at once (default 8)
set -uo pipefail
RAIZ=$(cd "$(dirname "$0")/.." && pwd)
cd "$RAIZ"
source scripts/windows/comum.sh
JOBS=${JOBS:-8}
inicio=$SECONDS

if ! ls "$PASTA_WINDOWS"/tests/test_*.exe >/dev/null 2>&1 || [ ! -f "$PASTA_WINDOWS/pacote/arbenta-fiscal/arbenta.exe" ]; then
  ./scripts/compilar-windows.sh || { echo "0 passed, 1 failed"; exit 1; }
fi
PREFIXO=$(prefixo_bibliotecas) || { echo "0 passed, 1 failed"; exit 1; }

# Suites that need Google Chrome (or Chromium) and its chromedriver: there is no Windows
# browser under Wine. Their Linux runs cover the robots against the mock portal.
declare -A FORA=(
  [Encerramento]="fecha o Chrome e o chromedriver de um robô"
  [ExtracaoReal]="lê páginas no Chrome"
  [NavegadorReal]="abre o Chrome pelo chromedriver"
  [Parada]="para um robô com o Chrome aberto"
  [RoboEfiscalizacaoReal]="robô e-Fiscalização no Chrome"
  [RoboNfeReal]="robô NF-e no Chrome"
  [RoboUtilitariosReal]="serviços do portal no Chrome"
  [ConsultaExecucao]="aba MDF-e/CT-e com o Chrome"
  [ConsultaPortal]="consulta no portal simulado pelo Chrome"
  [EfiscalizacaoExecucao]="aba e-Fiscalização com o Chrome"
  [SefazExecucao]="aba SEFAZ (NFe) com o Chrome"
  [UtilitariosExecucao]="aba Utilitários com o Chrome"
)
FILTRO="-"
for suite in $(printf '%s\n' "${!FORA[@]}" | sort); do
  echo "fora (precisa do Chrome): $suite — ${FORA[$suite]}"
  FILTRO+="$suite.*:"
done
FILTRO=${FILTRO%:}

TEMP=$(mktemp -d)
encerrar() {
  [ -n "${WINEPREFIX:-}" ] && "$WINESERVER" -k 2>/dev/null
  rm -rf "$TEMP"
}
trap encerrar EXIT
preparar_wine "$TEMP/wine" "$PREFIXO"
# The fonts Qt's offscreen platform reads under Wine.
export WINEQT_QPA_FONTDIR
WINEQT_QPA_FONTDIR=$(caminho_windows /usr/share/fonts/truetype/dejavu)
export ARBENTA_TEST_DATA ARBENTA_SOURCE_DIR ARBENTA_BIN
ARBENTA_TEST_DATA=$(caminho_windows tests/dados)
ARBENTA_SOURCE_DIR=$(caminho_windows .)
ARBENTA_BIN=$(caminho_windows "$PASTA_WINDOWS/pacote/arbenta-fiscal/arbenta.exe")

# One test program: its own working folder, its log and its XML under $TEMP/<name>.
rodar() {
  local exe=$1 nome
  nome=$(basename "$exe" .exe)
  mkdir -p "$TEMP/$nome"
  (cd "$TEMP/$nome" &&
   timeout -k 30 1200 "$WINE64" "$exe" --gtest_color=no --gtest_filter="$FILTRO" \
     --gtest_output="xml:$(caminho_windows "$TEMP/$nome/resultado.xml")" >"$TEMP/$nome/log.txt" 2>&1)
  echo "$?" > "$TEMP/$nome/codigo"
}
export -f rodar caminho_windows
export TEMP FILTRO WINE64
mapfile -t PROGRAMAS < <(find "$(realpath "$PASTA_WINDOWS/tests")" -maxdepth 1 -name 'test_*.exe' | sort)
printf '%s\n' "${PROGRAMAS[@]}" | xargs -P "$JOBS" -I{} bash -c 'rodar "$1"' _ {}

# The results: the cases of every complete XML; a program without one, or with Wine's
# "Unhandled" report in its log, counts as one failure more.
python3 - "$TEMP" "${PROGRAMAS[@]}" <<'PY'
import os, sys, xml.etree.ElementTree as ET
temp, programas = sys.argv[1], sys.argv[2:]
passou = falhou = pulou = 0
for exe in programas:
    nome = os.path.basename(exe)[:-4]
    pasta = os.path.join(temp, nome)
    log = open(os.path.join(pasta, "log.txt"), encoding="utf-8", errors="replace").read()
    xml = os.path.join(pasta, "resultado.xml")
    problemas = []
    p = f = s = 0
    if not os.path.exists(xml):
        problemas.append("sem resultado (o programa não terminou)")
    else:
        try:
            for caso in ET.parse(xml).getroot().iter("testcase"):
                if caso.find("failure") is not None:
                    f += 1
                    print(f"FALHOU {nome}: {caso.get('classname')}.{caso.get('name')}")
                elif caso.get("result") == "skipped" or caso.get("status") == "notrun":
                    s += 1
                else:
                    p += 1
        except ET.ParseError as e:
            problemas.append(f"resultado ilegível ({e})")
    if "Unhandled" in log:
        problemas.append("o Wine relatou uma exceção não tratada")
    if problemas:
        f += 1
    print(f"{nome}: {p} passaram, {f} falharam, {s} pulados" + ("".join(f"; {x}" for x in problemas)))
    if problemas or f:
        print("\n".join("    " + l for l in log.splitlines()[-60:]))
    passou += p; falhou += f; pulou += s
open(os.path.join(temp, "total"), "w").write(f"{passou} {falhou} {pulou}\n")
PY
read -r PASS FAIL SKIP < "$TEMP/total" || { PASS=0; FAIL=1; SKIP=0; }
echo "testar-windows: $((SECONDS - inicio)) s"
if [ "$SKIP" -gt 0 ]; then
  echo "${PASS} passed, ${FAIL} failed, ${SKIP} skipped"
else
  echo "${PASS} passed, ${FAIL} failed"
fi
[ "$FAIL" -eq 0 ]
