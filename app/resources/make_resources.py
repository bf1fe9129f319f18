#!/usr/bin/env python3
"""Makes the program's pictures and the release folder's sample files.

Run from anywhere; writes next to this script (resources/) and into ../release/.
Everything is drawn here from scratch (the icon is put together by ImageMagick); the outputs are
committed so the build needs neither Python nor ImageMagick.
"""
import os
import struct
import subprocess
import tempfile
import zipfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
RELEASE = os.path.join(HERE, "..", "release")


def bmp24(width, height, pixel):
    """A bottom-up 24-bit BMP; pixel(x, y) gives (r, g, b) with y counted from the top."""
    row_size = (width * 3 + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += b"\0" * (row_size - len(row))
        rows.append(bytes(row))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 14 + 40 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + data


def png24(width, height, pixel):
    """An RGB PNG; pixel(x, y) gives (r, g, b) with y counted from the top."""
    return png([[pixel(x, y) for x in range(width)] for y in range(height)])


def blend(a, b, t):
    return tuple(int(a[i] + (b[i] - a[i]) * t) for i in range(3))


def toolbar_background(x, y):
    top, bottom = (58, 144, 210), (226, 238, 248)
    if y < 30:
        return blend((30, 96, 160), (58, 144, 210), y / 30)
    return blend(top, bottom, min(1.0, (y - 30) / 120))


def icon_art(u, v):
    """The icon art on a square of 32 units: a blue square with a white "V". The colour at the
    point (u, v), None outside the square."""
    if not (1.5 <= u < 29.5 and 1.5 <= v < 29.5):
        return None
    cx = u - 15.5
    stroke = 5.5 <= v <= 25.5 and abs(abs(cx) - (25 - v) * 0.45) < 2.2
    return (255, 255, 255) if stroke else blend((30, 96, 160), (58, 144, 210), v / 32)


def icon_rgba(size, samples=4):
    """The art drawn at size x size pixels, each pixel the mean of samples x samples points
    inside it: rows from the top of (r, g, b, a)."""
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            r = g = b = covered = 0
            for sy in range(samples):
                for sx in range(samples):
                    p = icon_art((x + (sx + 0.5) / samples) * 32 / size - 0.5,
                                 (y + (sy + 0.5) / samples) * 32 / size - 0.5)
                    if p is not None:
                        r, g, b, covered = r + p[0], g + p[1], b + p[2], covered + 1
            row.append((r // covered, g // covered, b // covered, 255 * covered // samples ** 2)
                       if covered else (0, 0, 0, 0))
        rows.append(row)
    return rows


def bmp_rle8(rows):
    """A bottom-up 8-bit BMP compressed with run lengths (BI_RLE8) of rows of (r, g, b), for a
    picture of at most 256 colours in long runs: the program reads it without GDI+."""
    palette = sorted(set(c for row in rows for c in row))
    assert len(palette) <= 256
    index = {c: i for i, c in enumerate(palette)}
    data = bytearray()
    for row in reversed(rows):
        x = 0
        while x < len(row):
            run = 1
            while x + run < len(row) and run < 255 and row[x + run] == row[x]:
                run += 1
            data += bytes((run, index[row[x]]))
            x += run
        data += b"\0\0"  # end of line
    data += b"\0\1"  # end of bitmap
    colours = b"".join(bytes((b, g, r, 0)) for r, g, b in palette)
    offset = 14 + 40 + len(colours)
    header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, len(rows[0]), len(rows), 1, 8, 1, len(data), 2835, 2835,
                       len(palette), 0)
    return header + info + colours + bytes(data)


def png(rows):
    """A PNG of rows of (r, g, b, a), or of (r, g, b) for a picture with no transparency."""
    raw = b"".join(b"\0" + bytes(c for pixel in row for c in pixel) for row in rows)
    colour_type = 6 if len(rows[0][0]) == 4 else 2

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, colour_type, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


# Explorer's large icons, the desktop, the title bar and the notification area.
ICON_SIZES = (256, 48, 32, 24, 16)


def icon(path):
    """The program's icon at every size in ICON_SIZES: the art drawn at 256 pixels, which
    ImageMagick scales down to the smaller sizes (the 256-pixel image is kept as PNG)."""
    with tempfile.TemporaryDirectory() as folder:
        master = os.path.join(folder, "varnock-256.png")
        write(master, png(icon_rgba(256)))
        sizes = ",".join(str(size) for size in ICON_SIZES)
        subprocess.run(["convert", master, "-define", f"icon:auto-resize={sizes}", path], check=True)


def installer_wizard():
    """The picture on the left of the installer's first and last pages (164 x 314): the launcher's
    blue band with the icon on it, fading to the pale face below."""
    size, left, top = 96, 34, 48
    art = icon_rgba(size)

    def pixel(x, y):
        back = blend((24, 64, 120), (40, 100, 170), y / 200) if y < 200 else \
            blend((40, 100, 170), (214, 228, 242), min(1.0, (y - 200) / 114))
        if left <= x < left + size and top <= y < top + size:
            r, g, b, a = art[y - top][x - left]
            return blend(back, (r, g, b), a / 255)
        return back
    return pixel


def tip_tile(accent):
    """A framed tile for the tip pictures: a bordered square with a coloured centre mark."""
    def pixel(x, y):
        if x < 4 or y < 4 or x >= 106 or y >= 106:
            return accent
        if 45 <= x < 65 and 45 <= y < 65:
            return accent
        return (255, 255, 255)
    return pixel


def launcher_background(x, y):
    """A deep blue band behind the name, fading to a pale face behind the buttons."""
    if y < 80:
        return blend((24, 64, 120), (40, 100, 170), y / 80)
    return blend((214, 228, 242), (236, 242, 250), min(1.0, (y - 80) / 280))


def speaker(crossed):
    """A 32 x 24 speaker: a box and a cone, with sound waves, or crossed out in red."""
    def pixel(x, y):
        dark = (40, 40, 40)
        if 6 <= x < 11 and 8 <= y < 16:
            return dark
        if 11 <= x < 18 and abs(y - 12) <= (x - 11) * 0.8 + 4:
            return dark
        if crossed:
            if 20 <= x < 30 and (abs((x - 20) - (y - 7)) <= 1 or abs((x - 20) - (17 - y)) <= 1) and 7 <= y <= 17:
                return (210, 30, 30)
        else:
            for radius in (5, 9):
                d = ((x - 17) ** 2 + (y - 12) ** 2) ** 0.5
                if x > 19 and abs(d - radius) < 0.8:
                    return dark
        return (255, 255, 255)
    return pixel


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def xlsx(path):
    """A quantity calculation workbook: header row, column widths, a frozen header."""
    headers = ["序号", "项目名称", "部位", "计算式", "单位", "工程量", "备注"]
    widths = [6, 28, 18, 40, 8, 12, 20]
    cols = "ABCDEFG"

    def cell(ref, text, style):
        return f'<c r="{ref}" t="inlineStr" s="{style}"><is><t>{text}</t></is></c>'

    header_cells = "".join(cell(f"{cols[i]}1", h, 1) for i, h in enumerate(headers))
    col_xml = "".join(f'<col min="{i + 1}" max="{i + 1}" width="{w}" customWidth="1"/>' for i, w in enumerate(widths))
    sheet = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
        '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
        '<sheetViews><sheetView workbookViewId="0"><pane ySplit="1" topLeftCell="A2" activePane="bottomLeft" state="frozen"/></sheetView></sheetViews>'
        f"<cols>{col_xml}</cols>"
        f'<sheetData><row r="1">{header_cells}</row></sheetData>'
        "</worksheet>"
    )
    files = {
        "[Content_Types].xml": (
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            '<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>'
            '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
            '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
            '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
            "</Types>"
        ),
        "_rels/.rels": (
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
            "</Relationships>"
        ),
        "xl/workbook.xml": (
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
            'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">'
            '<sheets><sheet name="工程量计算" sheetId="1" r:id="rId1"/></sheets></workbook>'
        ),
        "xl/_rels/workbook.xml.rels": (
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
            '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
            '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>'
            "</Relationships>"
        ),
        "xl/styles.xml": (
            '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            '<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
            '<fonts count="2"><font><sz val="11"/><name val="宋体"/></font><font><b/><sz val="11"/><name val="宋体"/></font></fonts>'
            '<fills count="3"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill>'
            '<fill><patternFill patternType="solid"><fgColor rgb="FFDDEBF7"/><bgColor indexed="64"/></patternFill></fill></fills>'
            '<borders count="2"><border><left/><right/><top/><bottom/><diagonal/></border>'
            '<border><left style="thin"/><right style="thin"/><top style="thin"/><bottom style="thin"/><diagonal/></border></borders>'
            '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
            '<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>'
            '<xf numFmtId="0" fontId="1" fillId="2" borderId="1" xfId="0" applyFont="1" applyFill="1" applyBorder="1" applyAlignment="1">'
            '<alignment horizontal="center" vertical="center"/></xf></cellXfs>'
            "</styleSheet>"
        ),
        "xl/worksheets/sheet1.xml": sheet,
    }
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in files.items():
            info = zipfile.ZipInfo(name, date_time=(2024, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, text.encode("utf-8"))


def pdf(path, lines):
    """A one-page PDF with ASCII lines of text."""
    text = "BT /F1 14 Tf 72 760 Td 18 TL " + " ".join(f"({l}) Tj T*" for l in lines) + " ET"
    objects = [
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
        f"<< /Length {len(text)} >>\nstream\n{text}\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ]
    out = b"%PDF-1.4\n"
    offsets = []
    for i, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += f"{i} 0 obj\n{body}\nendobj\n".encode("ascii")
    xref = len(out)
    out += f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n".encode("ascii")
    for off in offsets:
        out += f"{off:010d} 00000 n \n".encode("ascii")
    out += f"trailer\n<< /Size {len(objects) + 1} /Root 1 0 R >>\nstartxref\n{xref}\n%%EOF\n".encode("ascii")
    write(path, out)


def main():
    icon(os.path.join(HERE, "varnock.ico"))
    write(os.path.join(HERE, "installer_wizard.bmp"), bmp24(164, 314, installer_wizard()))
    # The larger pictures are stored compressed (the program reads PNG with GDI+). The launcher's,
    # read before the first window shows, is a run-length BMP, which needs no GDI+.
    write(os.path.join(HERE, "toolbar_background.png"), png24(200, 400, toolbar_background))
    write(os.path.join(HERE, "tip_wechat.png"), png24(110, 110, tip_tile((26, 173, 25))))
    write(os.path.join(HERE, "tip_alipay.png"), png24(110, 110, tip_tile((22, 119, 255))))
    write(os.path.join(HERE, "launcher_background.bmp"),
          bmp_rle8([[launcher_background(x, y) for x in range(232)] for y in range(360)]))
    write(os.path.join(HERE, "speaker_on.bmp"), bmp24(32, 24, speaker(False)))
    write(os.path.join(HERE, "speaker_off.bmp"), bmp24(32, 24, speaker(True)))
    xlsx(os.path.join(RELEASE, "pz", "gcl.xlsx"))
    pdf(os.path.join(RELEASE, "TJ", "sample-atlas.pdf"),
        ["Varnock sample atlas", "Atlases downloaded with the atlas downloader are kept in this folder."])
    readme = ("把常用的小程序或文件放在这个文件夹里，工具条“外”页会列出它们，双击即可打开。\r\n")
    write(os.path.join(RELEASE, "exe", "说明.txt"), readme.encode("gbk"))


if __name__ == "__main__":
    main()
