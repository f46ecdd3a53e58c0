#!/usr/bin/env python3
"""Compares the processor's outputs of two runs over the same spreadsheets:
    comparar_saidas.py PASTA_A PASTA_B [--processos N] [--so-txt]
Under each folder, "Fora do Estado" and "Relatorios Totais SEFAZ" must hold the same files: TXT
byte for byte, XLSX cell for cell (the first sheet: each cell's reference, type and text), PDF by
`pdftotext -layout` (poppler-utils). Prints one line per difference and a summary; exit status 1
when anything differs."""
import argparse
import os
import re
import subprocess
import sys
import zipfile
import xml.etree.ElementTree as ET
from concurrent.futures import ProcessPoolExecutor

NS = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
ESCAPE = re.compile(r"_x([0-9A-Fa-f]{4})_")
PASTAS = ("Fora do Estado", "Relatorios Totais SEFAZ")


def arquivos(raiz):
    r = set()
    for pasta in PASTAS:
        base = os.path.join(raiz, pasta)
        for d, _, nomes in os.walk(base):
            for n in nomes:
                r.add(os.path.relpath(os.path.join(d, n), raiz))
    return r


def celulas_xlsx(caminho):
    with zipfile.ZipFile(caminho) as z:
        if z.testzip() is not None:
            raise ValueError("arquivo corrompido no zip")
        livro = ET.fromstring(z.read("xl/workbook.xml"))
        folhas = [s.get("name") for s in livro.iter(NS + "sheet")]
        nome = next(n for n in z.namelist() if re.fullmatch(r"xl/worksheets/sheet1\.xml", n))
        saida = [("folhas", tuple(folhas))]
        with z.open(nome) as f:
            for _, el in ET.iterparse(f):
                if el.tag != NS + "c":
                    continue
                tipo = el.get("t", "n")
                if tipo == "inlineStr":
                    texto = "".join(t.text or "" for t in el.iter(NS + "t"))
                    texto = ESCAPE.sub(lambda m: chr(int(m.group(1), 16)), texto)
                else:
                    v = el.find(NS + "v")
                    texto = v.text if v is not None else ""
                saida.append((el.get("r"), tipo, texto))
                el.clear()
        return saida


def texto_pdf(caminho):
    return subprocess.run(["pdftotext", "-layout", "-enc", "UTF-8", caminho, "-"], check=True,
                          capture_output=True).stdout


def comparar(args):
    a, b, rel = args
    pa, pb = os.path.join(a, rel), os.path.join(b, rel)
    try:
        if rel.endswith(".txt"):
            igual = open(pa, "rb").read() == open(pb, "rb").read()
        elif rel.endswith(".xlsx"):
            igual = celulas_xlsx(pa) == celulas_xlsx(pb)
        elif rel.endswith(".pdf"):
            igual = texto_pdf(pa) == texto_pdf(pb)
        else:
            igual = open(pa, "rb").read() == open(pb, "rb").read()
    except Exception as e:  # a file that does not read is a difference
        return rel, "erro: %s" % e
    return rel, None if igual else "difere"


def main():
    p = argparse.ArgumentParser()
    p.add_argument("a")
    p.add_argument("b")
    p.add_argument("--processos", type=int, default=os.cpu_count())
    p.add_argument("--so-txt", action="store_true", help="only the TXT reports (a run that writes nothing else)")
    o = p.parse_args()
    fa, fb = arquivos(o.a), arquivos(o.b)
    if o.so_txt:
        fa = {r for r in fa if r.endswith(".txt")}
        fb = {r for r in fb if r.endswith(".txt")}
    problemas = 0
    for rel in sorted(fa ^ fb):
        print("só em %s: %s" % (o.a if rel in fa else o.b, rel))
        problemas += 1
    comuns = sorted(fa & fb)
    contagem = {}
    with ProcessPoolExecutor(o.processos) as ex:
        for rel, erro in ex.map(comparar, [(o.a, o.b, r) for r in comuns], chunksize=8):
            ext = os.path.splitext(rel)[1]
            contagem[ext] = contagem.get(ext, 0) + 1
            if erro:
                print("%s: %s" % (rel, erro))
                problemas += 1
    resumo = ", ".join("%d %s" % (n, e) for e, n in sorted(contagem.items()))
    print("comparados: %s; diferenças: %d" % (resumo, problemas))
    return 1 if problemas else 0


if __name__ == "__main__":
    sys.exit(main())
