#!/usr/bin/python3
"""The yardstick of the processor's TXT-only run, written with pandas (Debian's python3-pandas):
    referencia_pandas.py PASTA SAIDA
For every NF-e spreadsheet of PASTA (the newest of each CNPJ and period), the out-of-state extract
as the TXT report, under SAIDA/"Fora do Estado"/<company folder>/, as the processor writes it for a
company outside the register: the same bytes (bench/comparar_saidas.py). The spreadsheets are
left as they are (no duplicate is moved)."""
import os
import re
import sys

import numpy as np
import pandas as pd

NOME = re.compile(r"NFe_(\d{14})_(\d{6})_(\d{6})\.csv", re.IGNORECASE)
RAZAO = "NÃO CADASTRADA NO SISTEMA"
DATA = re.compile(r"(\d{1,2})/(\d{1,2})/(\d{4})")


def planilhas(pasta):
    """The newest spreadsheet of each CNPJ and period, in the order their groups are listed."""
    grupos = {}
    for nome in os.listdir(pasta):
        m = NOME.fullmatch(nome)
        caminho = os.path.join(pasta, nome)
        if m and os.path.isfile(caminho):
            grupos.setdefault((m.group(1), m.group(2)), []).append(caminho)
    return [max(membros, key=os.path.getmtime) for membros in grupos.values()]


def data(texto):
    """A text that reads as day/month/four-digit year, as yyyymmdd; None otherwise."""
    if not isinstance(texto, str):
        return None
    m = DATA.fullmatch(texto)
    if not m:
        return None
    d, mes, a = (int(x) for x in m.groups())
    if not 1 <= mes <= 12 or d < 1 or a < 1:
        return None
    dias = [31, 29 if (a % 4 == 0 and a % 100 != 0) or a % 400 == 0 else 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31]
    return a * 10000 + mes * 100 + d if d <= dias[mes - 1] else None


def valor(texto):
    """A cell's money text as a number: the processor's rule (core/processador/valores.cpp)."""
    if not isinstance(texto, str):
        return 0.0
    t = texto.strip(" \t\n\r\v\f\x1c\x1d\x1e\x1f\x85\xa0")
    if t in ("", "N/A", "nan"):
        return 0.0
    negativo = False
    viu_digito = False
    s = []
    for c in t:
        if "0" <= c <= "9":
            viu_digito = True
        elif c not in ",.":
            negativo = negativo or (c == "-" and not viu_digito)
            continue
        s.append(c)
    s = "".join(s)
    if "," in s and "." in s:
        s = s.replace(".", "").replace(",", ".") if s.rfind(",") > s.rfind(".") else s.replace(",", "")
    elif s.count(",") >= 2 or s.count(".") >= 2:
        s = s.replace(",", "").replace(".", "")
    else:
        s = s.replace(",", ".")
    if s in ("", "."):
        return 0.0
    try:
        v = float(s)
    except ValueError:
        return 0.0
    if v != v or v in (float("inf"), float("-inf")):
        return 0.0
    return -v if negativo else v


def moeda(v):
    """A number as "R$ 1.234,56" (two decimals, rounded on the exact binary value)."""
    inteiro, decimais = f"{abs(v):.2f}".split(".")
    grupos = []
    while len(inteiro) > 3:
        grupos.insert(0, inteiro[-3:])
        inteiro = inteiro[:-3]
    grupos.insert(0, inteiro)
    return "R$ " + ("-" if v < 0 and f"{abs(v):.2f}" != "0.00" else "") + ".".join(grupos) + "," + decimais


def tratar(caminho, saida):
    cnpj = NOME.fullmatch(os.path.basename(caminho)).group(1)
    df = pd.read_csv(caminho, sep=";", encoding="latin-1", dtype=str, keep_default_na=False, na_values=[""],
                     on_bad_lines="skip", skip_blank_lines=True)
    df.columns = [c.strip() for c in df.columns]
    if "UF Dest." in df.columns:
        uf, tipo, titulo = "UF Dest.", "Emitente", "VENDAS"
    elif "UF Emit." in df.columns:
        uf, tipo, titulo = "UF Emit.", "Destinatário", "COMPRAS"
    else:
        return
    df[uf] = df[uf].str.strip().str.upper()
    fora = df[df[uf] != "BA"].copy()
    if fora.empty:
        return
    fora = fora.rename(columns={"Data de Emissao": "Data_Emissao", "Razao Social Emitente": "Emitente",
                                "Chave de Acesso": "Chave_Acesso", "Numero NF-e": "Numero_NFe",
                                "Razao Social Destinatario": "Destinatario", "Razao Social Destinatário": "Destinatario"})
    for coluna in ("Data_Emissao", "Emitente", "Chave_Acesso", "Numero_NFe", "Destinatario"):
        if coluna not in fora.columns:
            fora[coluna] = "N/A"
    fora["Chave_Acesso"] = fora["Chave_Acesso"].str.replace("'", "", regex=False)
    # Repeated keys: the first row stays; rows without a key are never repeats.
    com_chave = fora["Chave_Acesso"].notna() & (fora["Chave_Acesso"] != "") & (fora["Chave_Acesso"] != "N/A")
    fora = fora[~(fora.duplicated("Chave_Acesso") & com_chave)]
    # The period: the month of the first note that has a date.
    comp = None
    for d in fora["Data_Emissao"]:
        lida = data(d.split(" ")[0]) if isinstance(d, str) else None
        if lida:
            comp = f"{lida // 100 % 100:02d}-{lida // 10000}"
            break
    if comp is None:
        comp = pd.Timestamp.now().strftime("%m-%Y")
    # Sorted by the date of the first ten characters (undated last), then the number as text
    # (missing last), stable.
    chave_data = fora["Data_Emissao"].map(lambda d: data(d[:10]) if isinstance(d, str) else None)
    fora = fora.assign(_d=chave_data.astype("float64"), _n=fora["Numero_NFe"])
    fora = fora.sort_values(["_d", "_n"], na_position="last", kind="stable").drop(columns=["_d", "_n"])
    total = 0.0
    for v in fora["Valor"]:
        total += valor(v)
    pasta = os.path.join(saida, "Fora do Estado", f"{cnpj} - {RAZAO}")
    os.makedirs(pasta, exist_ok=True)
    cabecalho = ["=" * 100, f"RELATÓRIO FISCAL - {titulo} FORA DO ESTADO (BA)", f"Empresa: {RAZAO}", f"CNPJ: {cnpj}",
                 f"Período: {comp}", f"Total de Notas: {len(fora)}", f"Valor Total: {moeda(total)}", "=" * 100, ""]
    tabela = fora.to_string(index=False, na_rep="NaN")
    with open(os.path.join(pasta, f"{tipo}_{cnpj}_Fora_BA_{comp}.txt"), "wb") as f:
        f.write(("\r\n".join(cabecalho) + "\r\n" + tabela.replace("\n", "\r\n")).encode("utf-8"))


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    for caminho in planilhas(sys.argv[1]):
        tratar(caminho, sys.argv[2])
    return 0


if __name__ == "__main__":
    np.seterr(all="ignore")
    sys.exit(main())
