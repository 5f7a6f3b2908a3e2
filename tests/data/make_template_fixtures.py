#!/usr/bin/python3
"""Regenerates the lo_<kind>.xlsx / .xls / .ods fixtures: each template filled in and saved by
LibreOffice Calc, as an operator who uses it would hand them over.

Every workbook has its header row made bold as a whole row (Calc then writes that style out to
the sheet's last column) and one formatted empty cell inside the used area (a yellow cell with no
value). Numbers are numeric cells; codes with leading zeros stay text. The rows follow the
templates of the demo store (two price lists, two warehouses); CliTest loads each file and
expects every data row staged.

Needs LibreOffice (soffice on the PATH); with kinds named, only theirs are made again:
    python3 tests/data/make_template_fixtures.py [KIND ...]
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
from xml.sax.saxutils import escape

HERE = os.path.dirname(os.path.abspath(__file__))
LAST_COLUMN = 16384

PRODUCT_HEADER = [
    "CLAVE PRODUCTO", "DESCRIPCION", "DESCRIPCION LARGA", "GRUPO", "MEDIDA", "CODIGO DE BARRA",
    "UBICACION", "TIPO PRODUCTO", "DIVISION", "MARCA", "MEDIDA COMPRA", "COSTO", "IVA", "IEPS",
    "STOCKMIN", "STOCKMAX", "PUNTOREORDEN", "PERMITIR NEGATIVOS", "USO PRODUCTO", "CLAVE SAT",
    "Publico", "RANGO Publico", "Mayoreo", "RANGO Mayoreo", "MOSTRAR Matriz", "MOSTRAR Bodega"]


def product(n):
    return ["P%03d" % n, "PRODUCTO DE PRUEBA %d" % n, "PRODUCTO DE PRUEBA %d 500G" % n,
            "ACEITES", "PZA", "0750100%05d" % n, "S/U", "INVENTARIO", "ABARROTES", "PATRONA",
            "PZA", "%d.25" % (10 + n), "16", "0", "1", "10", "2", "S", "VENTA", "01010101",
            "%d.5" % (15 + n), "1", "%d" % (14 + n), "6", "1", "0"]


# kind -> (header, data rows, (row, column) of the formatted empty cell, both from 0)
KINDS = {
    "productos": (PRODUCT_HEADER, [product(n) for n in range(1, 13)], (3, 5)),
    "clientes": (
        ["NOMBRE", "APELLIDO PATERNO", "APELLIDO MATERNO", "RAZON SOCIAL", "RFC", "DIRECCION",
         "COLONIA", "CP", "CIUDAD", "ESTADO", "TELEFONO", "CELULAR", "EMAIL", "CONDICION PAGO",
         "LIMITE SALDO", "PLAZO CXC", "AGENTE", "ZONA"],
        [["JUAN", "MARTINEZ", "MARTINEZ", "JUAN MARTINEZ MARTINEZ", "JMM010101AB1",
          "AV. HIDALGO 123", "CENTRO", "44100", "GUADALAJARA", "JALISCO", "3312345678",
          "3312345678", "juan.martinez@correo.com", "CONTADO", "0", "0", "OMX", "OMX"],
         ["JUANA", "LOPEZ", "RUIZ", "JUANA LOPEZ RUIZ", "XAXX010101000", "AV. JUAREZ 45",
          "CENTRO", "44100", "GUADALAJARA", "JALISCO", "3398765432", "", "juana@correo.com",
          "CREDITO", "100000", "15", "OMX", "OMX"],
         ["PEDRO", "GARCIA", "SOTO", "PEDRO GARCIA SOTO", "GASP800101AB2", "CALLE 5 NUM 10",
          "ROMA", "06700", "CIUDAD DE MEXICO", "CDMX", "5512345678", "5587654321",
          "pedro@correo.com", "CREDITO", "5000.5", "30", "OMX", "OMX"]],
        (2, 11)),
    "proveedores": (
        ["NOMBRE", "APELLIDO_PATERNO", "APELLIDO_MATERNO", "RAZON_SOCIAL", "RFC", "DIRECCION",
         "CP", "CIUDAD", "ESTADO", "COLONIA", "TELEFONO", "EMAIL", "CONDICION_PAGO", "PLAZO"],
        [["JUAN", "PEREZ", "PEREZ", "DISTRIBUIDORES PEREZ", "RAD458762FR3", "CALLE SIN NUMERO",
          "64000", "MONTERREY", "NUEVO LEON", "MI COLONIA", "8112345678",
          "ventas@distribuidoresperez.com", "CREDITO", "15"],
         ["ANA", "DIAZ", "LUNA", "ABARROTES DIAZ", "ADL900101AA1", "AV. REFORMA 200", "06600",
          "CIUDAD DE MEXICO", "CDMX", "JUAREZ", "5511112222", "", "CONTADO", "0"]],
        (2, 11)),
    "empleados": (
        ["NOMBRE", "APELLIDOPATERNO", "APELLIDOMATERNO", "DIRECCION", "TELEFONO", "EDAD",
         "USUARIO", "PASSWORD", "PUESTO", "AREA TRABAJO"],
        [["JUAN", "PEREZ", "PEREZ", "COLONIA SIN NUMERO", "5512345678", "20", "JUANITO", "123",
          "CAJERO", "CAJA"],
         ["MARIA", "SOTO", "LARA", "CALLE 3 NUM 4", "", "31", "MSOTO", "abc", "GERENTE",
          "TIENDA"]],
        (2, 4)),
    # Every kit cell and characteristic cell is required, so those two have no empty cell.
    "kits": (
        ["KIT/RECETA", "PRODUCTO", "CANTIDAD"],
        [["CAFÉ EXPRESSO", "VASO N. 4", "1"], ["CAFÉ EXPRESSO", "TAPA N.4", "1"],
         ["CAFÉ EXPRESSO", "PODS (CAPSULA)", "0.014"]],
        None),
    "proveedores-producto": (
        ["PROVEEDOR", "PRODUCTO", "CLAVE", "DESCUENTO", "DESCUENTO1", "DESCUENTO2", "DESCUENTO3",
         "DESCUENTO4"],
        [["DISTRIBUIDORES PEREZ", "ACEITE SAN SEBASTIAN 20/12/40ML", "0123", "10", "0", "0", "0",
          "0"],
         ["DISTRIBUIDORES PEREZ", "ACEITE DE CANOLA 1 LT", "ACE-1", "2.5", "1", "0", "0", "0"]],
        (2, 7)),
    "presentaciones": (
        ["PRODUCTO", "UNIDAD", "FACTOR", "CODIGO BARRAS", "VENDER", "DESCRIPCION"],
        [["ACSS20", "PAQ", "12", "08745687", "S", "ACEITE SAN SEBASTIAN"],
         ["ACE1L", "CAJA", "24", "7501000000017", "N", "ACEITE DE CANOLA"]],
        (2, 5)),
    "caracteristicas": (
        ["GRUPO", "CLAVE_CARACTERISTICA", "DESCRIPCION", "TIPO_CARACTERISTICA"],
        [["ESTEREO", "CDB", "CARATULA DESMONTABLE", "AUDIO"],
         ["ESTEREO", "BT", "BLUETOOTH", "AUDIO"]],
        None),
    "costos": (
        ["Producto", "Clave_Producto", "Descripcion", "Grupo", "Costo_Actual", "Iva", "Ieps",
         "PRECIO Publico", "PRECIO Mayoreo"],
        [["2", "´ACE1L", "ACEITE DE CANOLA 1 LT", "ACEITES", "32.4", "0", "0", "42", "39"],
         ["13", "´ACSS20", "ACEITE SAN SEBASTIAN 20/12/40ML", "ACEITES", "2.4583", "16", "0",
          "4", "3.6"],
         ["9", "´CAFEXP", "CAFÉ EXPRESSO", "CAFETERÍA", "8.6", "16", "0", "35", "35"]],
        (2, 8)),
}

NUMBER = re.compile(r"^(0|[1-9][0-9]*)(\.[0-9]+)?$")


def cell(value, style=None):
    styled = ' table:style-name="%s"' % style if style else ""
    if value == "":
        return "<table:table-cell%s/>" % styled
    if NUMBER.match(value):
        return ('<table:table-cell%s office:value-type="float" office:value="%s">'
                "<text:p>%s</text:p></table:table-cell>" % (styled, value, value))
    return ('<table:table-cell%s office:value-type="string"><text:p>%s</text:p>'
            "</table:table-cell>" % (styled, escape(value)))


def fods(header, rows, formatted):
    out = ['<table:table-row>' + "".join(cell(h, "bold") for h in header) +
           '<table:table-cell table:style-name="bold" table:number-columns-repeated="%d"/>'
           "</table:table-row>" % (LAST_COLUMN - len(header))]
    for r, values in enumerate(rows, start=1):
        out.append("<table:table-row>" +
                   "".join(cell("", "yellow") if (r, c) == formatted else cell(v)
                           for c, v in enumerate(values)) + "</table:table-row>")
    return (
        '<?xml version="1.0" encoding="UTF-8"?>'
        '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"'
        ' xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"'
        ' xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"'
        ' xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"'
        ' xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"'
        ' office:version="1.2"'
        ' office:mimetype="application/vnd.oasis.opendocument.spreadsheet">'
        "<office:automatic-styles>"
        '<style:style style:name="bold" style:family="table-cell"'
        ' style:parent-style-name="Default"><style:text-properties fo:font-weight="bold"/>'
        "</style:style>"
        '<style:style style:name="yellow" style:family="table-cell"'
        ' style:parent-style-name="Default">'
        '<style:table-cell-properties fo:background-color="#ffff00"/></style:style>'
        "</office:automatic-styles><office:body><office:spreadsheet>"
        '<table:table table:name="Hoja1">'
        '<table:table-column table:number-columns-repeated="%d"'
        ' table:default-cell-style-name="Default"/>' % LAST_COLUMN
        + "".join(out) +
        "</table:table></office:spreadsheet></office:body></office:document>")


def main(kinds):
    work = tempfile.mkdtemp()
    try:
        sources = []
        for kind in kinds:
            header, rows, formatted = KINDS[kind]
            path = os.path.join(work, "lo_%s.fods" % kind)
            with open(path, "w", encoding="utf-8") as f:
                f.write(fods(header, rows, formatted))
            sources.append(path)
        profile = "-env:UserInstallation=file://" + os.path.join(work, "profile")
        for target in ("xlsx", "xls:MS Excel 97", "ods"):
            subprocess.run(["soffice", profile, "--headless", "--convert-to", target,
                            "--outdir", HERE] + sources, check=True, stdout=subprocess.DEVNULL)
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main(sys.argv[1:] or list(KINDS))
