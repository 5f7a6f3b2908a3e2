#!/usr/bin/python3
"""Regenerates the .xls fixtures that LibreOffice writes.

xls_values.xls, xls_encrypted.xls (password "clave") and xls_default_password.xls (Excel's
default password, "VelvetSweatshop") come from xls_values.fods;
xls_long_strings.xls holds 300 rows of long texts, enough for a shared-string table that
LibreOffice splits over several CONTINUE records. The texts follow longText() below, which
XlsReaderTest repeats.

Needs LibreOffice and the system python3 with its uno module:
    /usr/bin/python3 tests/data/make_xls_fixtures.py
"""
import os
import shutil
import subprocess
import tempfile
import time
from xml.sax.saxutils import escape

import uno
from com.sun.star.beans import PropertyValue

HERE = os.path.dirname(os.path.abspath(__file__))
LONG_ROWS = 300


def long_text(row):
    piece = "precio en € " if row % 3 == 0 else "año y ñandú "
    return "Renglón %d: %s" % (row, piece * (1 + row % 9))


def long_strings_fods(path):
    rows = "".join('<table:table-row><table:table-cell office:value-type="string"><text:p>%s'
                   '</text:p></table:table-cell></table:table-row>' % escape(long_text(r))
                   for r in range(1, LONG_ROWS + 1))
    with open(path, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>'
                '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"'
                ' xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"'
                ' xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"'
                ' office:version="1.2"'
                ' office:mimetype="application/vnd.oasis.opendocument.spreadsheet">'
                '<office:body><office:spreadsheet><table:table table:name="Textos">'
                + rows + '</table:table></office:spreadsheet></office:body></office:document>')


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def url(path):
    return uno.systemPathToFileUrl(os.path.abspath(path))


def main():
    work = tempfile.mkdtemp()
    office = subprocess.Popen(["soffice", "--headless", "--invisible", "--norestore",
                               "-env:UserInstallation=" + url(os.path.join(work, "profile")),
                               "--accept=pipe,name=trevasolfixtures;urp;"])
    desktop = None
    try:
        local = uno.getComponentContext()
        resolver = local.ServiceManager.createInstanceWithContext(
            "com.sun.star.bridge.UnoUrlResolver", local)
        for _ in range(120):
            try:
                ctx = resolver.resolve(
                    "uno:pipe,name=trevasolfixtures;urp;StarOffice.ComponentContext")
                break
            except Exception:
                time.sleep(0.5)
        desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)

        def convert(source, target, password=None):
            doc = desktop.loadComponentFromURL(url(source), "_blank", 0, (prop("Hidden", True),))
            doc.calculateAll()
            args = [prop("FilterName", "MS Excel 97"), prop("Overwrite", True)]
            if password:
                args.append(prop("Password", password))
            doc.storeToURL(url(os.path.join(HERE, target)), tuple(args))
            doc.close(True)

        values = os.path.join(HERE, "xls_values.fods")
        convert(values, "xls_values.xls")
        convert(values, "xls_encrypted.xls", "clave")
        # Excel's default password: spreadsheet programs open these without asking.
        convert(values, "xls_default_password.xls", "VelvetSweatshop")
        long_source = os.path.join(work, "xls_long_strings.fods")
        long_strings_fods(long_source)
        convert(long_source, "xls_long_strings.xls")
    finally:
        if desktop is not None:
            try:
                desktop.terminate()
            except Exception:
                pass
        office.wait(timeout=60)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
