#!/usr/bin/python3
# Draws the main window's own pictures in one style (rounded 24-unit line
# glyphs, two-pixel strokes at 1x): the home tiles' art, the mode tabs, the
# toolbar and caption buttons, the list rows' buttons, the option marks and
# the program's logo. Each picture is written at 1x ("a.png") and at 2x
# ("a@200.png", which the toolkit also shrinks for 125% and 150%), rendered
# from SVG with GdkPixbuf (Debian: python3-gi, gir1.2-gdkpixbuf-2.0,
# librsvg2-common). Made again by running:
#   /usr/bin/python3 skins/sources/zrocr_icons.py
import os
import re
import sys

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf

import zrocr_pictures

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "zrocr")

BLUE = "#2F7CF6"
INK = "#4A5568"
MUTED = "#8A94A3"
WHITE = "#FFFFFF"

# The glyphs, drawn with strokes in a 24 x 24 box.
GLYPHS = {
    "single": '<rect x="3" y="4" width="18" height="16" rx="2.5"/>'
              '<path d="M3.5 17 l5.5 -5.5 4 4 3 -3 4.5 4.5"/><circle cx="16" cy="8.5" r="1.6"/>',
    "batch": '<rect x="7.5" y="3" width="13" height="16" rx="2"/>'
             '<path d="M4.5 7 v12 a2 2 0 0 0 2 2 h10"/><path d="M11 8 h6 M11 11.5 h6 M11 15 h3.5"/>',
    "capture": '<path d="M4 8.5 V5.5 a1.5 1.5 0 0 1 1.5 -1.5 h3 M15.5 4 h3 a1.5 1.5 0 0 1 1.5 1.5 v3 '
               'M20 15.5 v3 a1.5 1.5 0 0 1 -1.5 1.5 h-3 M8.5 20 h-3 a1.5 1.5 0 0 1 -1.5 -1.5 v-3"/>'
               '<path d="M8.5 9 h7 M12 9 v7"/>',
    "card": '<rect x="2.5" y="5" width="19" height="14" rx="2.5"/><circle cx="8.5" cy="10.5" r="2"/>'
            '<path d="M5.5 16 q3 -3.6 6 0"/><path d="M14.5 10 h4.5 M14.5 13 h4.5 M14.5 16 h2.5"/>',
    "pdf": '<path d="M6.5 3 h7.5 l5 5 v11.5 a1.5 1.5 0 0 1 -1.5 1.5 h-11 a1.5 1.5 0 0 1 -1.5 -1.5 v-15 '
           'a1.5 1.5 0 0 1 1.5 -1.5 z"/><path d="M14 3 v5 h5"/><path d="M8.5 13 h7 M8.5 16.5 h5"/>',
    "addfile": '<path d="M6.5 3 h7.5 l5 5 v11.5 a1.5 1.5 0 0 1 -1.5 1.5 h-11 a1.5 1.5 0 0 1 -1.5 -1.5 v-15 '
               'a1.5 1.5 0 0 1 1.5 -1.5 z"/><path d="M14 3 v5 h5"/><path d="M12 11 v6 M9 14 h6"/>',
    "addfolder": '<path d="M3 7 a2 2 0 0 1 2 -2 h4 l2 2.2 h8 a2 2 0 0 1 2 2 v8.8 a2 2 0 0 1 -2 2 h-14 '
                 'a2 2 0 0 1 -2 -2 z"/><path d="M12 10.5 v6 M9 13.5 h6"/>',
    "folder": '<path d="M3 7 a2 2 0 0 1 2 -2 h4 l2 2.2 h8 a2 2 0 0 1 2 2 v8.8 a2 2 0 0 1 -2 2 h-14 '
              'a2 2 0 0 1 -2 -2 z"/><path d="M3 10 h18"/>',
    "clean": '<path d="M4 7 h16 M9.5 7 v-2.5 h5 v2.5 M6.5 7 l1 13 h9 l1 -13 M10.5 11 v5 M13.5 11 v5"/>',
    "history": '<circle cx="12" cy="12" r="8.5"/><path d="M12 7.5 v4.5 l3 2"/>',
    "back": '<path d="M14.5 5.5 l-6.5 6.5 6.5 6.5"/>',
    "open": '<path d="M14 4 h6 v6 M20 4 l-8.5 8.5 M18 14 v4.5 a1.5 1.5 0 0 1 -1.5 1.5 h-11 '
            'a1.5 1.5 0 0 1 -1.5 -1.5 v-11 a1.5 1.5 0 0 1 1.5 -1.5 h4.5"/>',
    "service": '<path d="M4.5 15 v-3 a7.5 7.5 0 0 1 15 0 v3"/><rect x="3.5" y="13" width="4" height="6" rx="1.5"/>'
               '<rect x="16.5" y="13" width="4" height="6" rx="1.5"/><path d="M18.5 19 q0 2 -4 2 h-1.5"/>',
    "menu": '<path d="M4.5 7 h15 M4.5 12 h15 M4.5 17 h15"/>',
    "min": '<path d="M6 12.5 h12"/>',
    "max": '<rect x="6" y="6" width="12" height="12" rx="1.5"/>',
    "restore": '<rect x="5" y="9" width="10" height="10" rx="1.5"/><path d="M9 9 v-2.5 a1.5 1.5 0 0 1 1.5 -1.5 h7 '
               'a1.5 1.5 0 0 1 1.5 1.5 v7 a1.5 1.5 0 0 1 -1.5 1.5 h-2.5"/>',
    "close": '<path d="M6.5 6.5 l11 11 M17.5 6.5 l-11 11"/>',
    "start": '<path d="M8 5.5 v13 l10.5 -6.5 z"/>',
    "zoomout": '<circle cx="10.5" cy="10.5" r="6.5"/><path d="M15.5 15.5 l4.5 4.5 M7.5 10.5 h6"/>',
    "zoomin": '<circle cx="10.5" cy="10.5" r="6.5"/><path d="M15.5 15.5 l4.5 4.5 M7.5 10.5 h6 M10.5 7.5 v6"/>',
    "selectall": '<path d="M4 7 v-1.5 a1.5 1.5 0 0 1 1.5 -1.5 h1.5 M10.5 4 h3 M17 4 h1.5 a1.5 1.5 0 0 1 1.5 1.5 v1.5 '
                 'M20 10.5 v3 M20 17 v1.5 a1.5 1.5 0 0 1 -1.5 1.5 h-1.5 M13.5 20 h-3 M7 20 h-1.5 '
                 'a1.5 1.5 0 0 1 -1.5 -1.5 v-1.5 M4 13.5 v-3"/><path d="M8.5 9.5 h7 M8.5 12 h7 M8.5 14.5 h4.5"/>',
    "copy": '<rect x="8.5" y="8.5" width="11.5" height="11.5" rx="2"/>'
            '<path d="M15.5 8.5 v-3 a1.5 1.5 0 0 0 -1.5 -1.5 h-8.5 a1.5 1.5 0 0 0 -1.5 1.5 v8.5 '
            'a1.5 1.5 0 0 0 1.5 1.5 h3"/>',
}

# The five modes: the tile and tab stem, the glyph and the tile's accent.
MODES = [
    ("solaocr", "single", "#2F7CF6"),
    ("batchocr", "batch", "#13A89E"),
    ("captureocr", "capture", "#7A55C8"),
    ("invoiceocr", "card", "#E08A1E"),
    ("pdfocr", "pdf", "#E04E43"),
]

# Line icons: picture stem, glyph, colour, size at 1x.
ICONS = [
    ("ico_addfile", "addfile", INK, 18),
    ("ico_addfolder", "addfolder", INK, 18),
    ("ico_clean", "clean", INK, 18),
    ("ico_history", "history", INK, 18),
    ("ico_back", "back", INK, 18),
    ("ico_start", "start", WHITE, 18),
    ("ico_zoomout", "zoomout", INK, 16),
    ("ico_zoomin", "zoomin", INK, 16),
    ("row_open", "open", BLUE, 16),
    ("row_folder", "folder", BLUE, 16),
    ("row_remove", "clean", MUTED, 16),
    ("cap_service", "service", WHITE, 18),
    ("cap_menu", "menu", WHITE, 18),
    ("cap_min", "min", WHITE, 16),
    ("cap_max", "max", WHITE, 16),
    ("cap_restore", "restore", WHITE, 16),
    ("cap_close", "close", WHITE, 16),
    ("menu_selectall", "selectall", BLUE, 16),
    ("menu_copy", "copy", BLUE, 16),
]


def glyph(name, colour, width=1.8, fill="none"):
    return (f'<g fill="{fill}" stroke="{colour}" stroke-width="{width}" stroke-linecap="round" '
            f'stroke-linejoin="round">{GLYPHS[name]}</g>')


def icon_svg(name, colour, size):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 24 24">'
            f'{glyph(name, colour, fill=colour if name == "start" else "none")}</svg>')


def tile_svg(name, accent):
    """The home tile's art, 112 x 112: a tinted rounded square, a soft disc and the glyph."""
    return f'''<svg xmlns="http://www.w3.org/2000/svg" width="112" height="112" viewBox="0 0 112 112">
  <rect x="0" y="0" width="112" height="112" rx="30" fill="{accent}" opacity="0.10"/>
  <circle cx="80" cy="30" r="16" fill="{accent}" opacity="0.14"/>
  <g transform="translate(23 23) scale(2.75)">{glyph(name, accent, width=1.6)}</g>
</svg>'''


FONT = "WenQuanYi Micro Hei"
TILE_WIDTH, TILE_HEIGHT = 176, 232

# What each tile says under its title (the title is the button's own text).
TILE_HINTS = {
    "solaocr": "识别一张图片中的文字",
    "batchocr": "多张图片，一次识别",
    "captureocr": "截取屏幕，即截即识",
    "invoiceocr": "身份证、银行卡、发票",
    "pdfocr": "扫描版PDF转成文字",
}


def tile_card_svg(stem, name, accent, hot):
    """The whole home tile: a rounded card with the art, and the hint under the title."""
    border = accent if hot else "#E1E7EF"
    lift = f'<rect x="4" y="7" width="{TILE_WIDTH - 8}" height="{TILE_HEIGHT - 10}" rx="14" fill="{accent}" opacity="0.10"/>' if hot else ""
    return f'''<svg xmlns="http://www.w3.org/2000/svg" width="{TILE_WIDTH}" height="{TILE_HEIGHT}">
  {lift}<rect x="1" y="1" width="{TILE_WIDTH - 2}" height="{TILE_HEIGHT - 5}" rx="14" fill="#FFFFFF" stroke="{border}"
        stroke-width="{1.5 if hot else 1}"/>
  <g transform="translate({(TILE_WIDTH - 112) // 2} 26)">{tile_svg(name, accent).split(">", 1)[1].rsplit("</svg>", 1)[0]}</g>
  <text x="{TILE_WIDTH // 2}" y="196" font-family="{FONT}" font-size="12.5" fill="#8A94A3" text-anchor="middle">{TILE_HINTS[stem]}</text>
</svg>'''


def primary_svg(width, height, colour, with_icon):
    icon = (f'<g transform="translate(22 {(height - 18) / 2}) scale(0.75)">{glyph("start", WHITE, fill=WHITE)}</g>'
            if with_icon else "")
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}">'
            f'<rect x="0" y="0" width="{width}" height="{height}" rx="8" fill="{colour}"/>{icon}</svg>')


def kind_svg(kind, colour):
    """A card kind's picture for the kinds page: the card and pictogram of its add button, 152 x 99."""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="152" height="99" viewBox="86 36 188 122">'
            f'<rect x="92" y="43" width="180" height="114" rx="12" fill="{colour}" opacity="0.10"/>'
            f'<rect x="90" y="40" width="180" height="114" rx="12" fill="#FFFFFF" stroke="{colour}" stroke-width="3"/>'
            f'{zrocr_pictures.pictogram(kind, colour)}</svg>')


def mark_svg(kind, on, size=16):
    if kind == "radio":
        inner = f'<circle cx="8" cy="8" r="3.6" fill="{BLUE}"/>' if on else ""
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 16 16">'
                f'<circle cx="8" cy="8" r="6.6" fill="#FFFFFF" stroke="{BLUE if on else "#B7C0CC"}" '
                f'stroke-width="1.4"/>{inner}</svg>')
    if on:
        return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 16 16">'
                f'<rect x="1.3" y="1.3" width="13.4" height="13.4" rx="3" fill="{BLUE}"/>'
                f'<path d="M4.5 8.2 l2.4 2.4 4.6 -4.8" fill="none" stroke="#FFFFFF" stroke-width="1.8" '
                f'stroke-linecap="round" stroke-linejoin="round"/></svg>')
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 16 16">'
            f'<rect x="1.3" y="1.3" width="13.4" height="13.4" rx="3" fill="#FFFFFF" stroke="#B7C0CC" '
            f'stroke-width="1.4"/></svg>')


def logo_svg():
    return '''<svg xmlns="http://www.w3.org/2000/svg" width="28" height="28" viewBox="0 0 28 28">
  <rect x="0" y="0" width="28" height="28" rx="7" fill="#FFFFFF"/>
  <g transform="translate(2 2)">''' + glyph("capture", BLUE, width=2.2) + '''</g>
</svg>'''


def render(svg, name):
    loader = GdkPixbuf.PixbufLoader.new_with_type("svg")
    loader.write(svg.encode("utf-8"))
    loader.close()
    loader.get_pixbuf().savev(os.path.join(OUT, name), "png", [], [])


def both(svg_at, stem):
    """1x and 2x: the 2x picture is drawn from the SVG at twice its size, not enlarged."""
    render(svg_at(1), f"{stem}.png")
    render(svg_at(2), f"{stem}@200.png")


def sized(svg, factor):
    """The same SVG drawn `factor` times larger (its width and height scaled)."""
    def grow(match):
        return f'{match.group(1)}="{float(match.group(2)) * factor:g}"'
    head, rest = svg.split(">", 1)
    if "viewBox" not in head:
        width = re.search(r'\bwidth="([0-9.]+)"', head).group(1)
        height = re.search(r'\bheight="([0-9.]+)"', head).group(1)
        head += f' viewBox="0 0 {width} {height}"'
    return re.sub(r'\b(width|height)="([0-9.]+)"', grow, head, count=2) + ">" + rest


def main():
    for stem, name, accent in MODES:
        both(lambda f, n=name, a=accent: sized(tile_svg(n, a), f), f"tile_{stem}")
        both(lambda f, n=name: sized(icon_svg(n, "#5B6575", 20), f), f"tab_{stem}")
        both(lambda f, n=name: sized(icon_svg(n, BLUE, 20), f), f"tab_{stem}_on")
        both(lambda f, s=stem, n=name, a=accent: sized(tile_card_svg(s, n, a, False), f), f"tile_{stem}_card")
        both(lambda f, s=stem, n=name, a=accent: sized(tile_card_svg(s, n, a, True), f), f"tile_{stem}_hot")
    # The blue buttons: start (with its mark) and the start pages' choose buttons; normal, hot, pushed.
    for stem, width, height, with_icon in (("btn_start", 168, 48, True), ("btn_choose", 200, 48, False)):
        for suffix, colour in (("", "#2F7CF6"), ("_hot", "#4A8EF8"), ("_pushed", "#2367D6"), ("_disabled", "#A9C6F7")):
            both(lambda f, w=width, h=height, c=colour, i=with_icon: sized(primary_svg(w, h, c, i), f),
                 f"{stem}{suffix}")
    for stem, name, colour, size in ICONS:
        both(lambda f, n=name, c=colour, s=size: sized(icon_svg(n, c, s), f), stem)
    for button, _, colour, kind in zrocr_pictures.KINDS:
        both(lambda f, k=kind, c=colour: sized(kind_svg(k, c), f), button.replace("btn_", "kind_"))
    for kind in ("radio", "check"):
        both(lambda f, k=kind: sized(mark_svg(k, False), f), f"mark_{kind}")
        both(lambda f, k=kind: sized(mark_svg(k, True), f), f"mark_{kind}_on")
    both(lambda f: sized(logo_svg(), f), "logo")
    # The zoom slider: its track, the part up to the thumb, and the thumb.
    for stem, colour in (("slider_track", "#E3E8EF"), ("slider_fill", BLUE)):
        both(lambda f, c=colour: sized(f'<svg xmlns="http://www.w3.org/2000/svg" width="8" height="4">'
                                       f'<rect width="8" height="4" fill="{c}"/></svg>', f), stem)
    both(lambda f: sized(f'<svg xmlns="http://www.w3.org/2000/svg" width="14" height="14">'
                         f'<circle cx="7" cy="7" r="6" fill="#FFFFFF" stroke="{BLUE}" stroke-width="2"/></svg>', f),
         "slider_thumb")
    return 0


if __name__ == "__main__":
    sys.exit(main())
