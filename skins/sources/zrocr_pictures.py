#!/usr/bin/python3
# Draws the pictures of ZROCR's skin that are ours: the large add button of each
# card kind (normal "-1.png", hot and pushed "-2.png") and the list rows'
# progress bar. Each picture is written as SVG and rendered with GdkPixbuf's
# SVG loader (Debian: python3-gi, gir1.2-gdkpixbuf-2.0, librsvg2-common), so
# the PNGs in skins/zrocr are made again by running:
#   /usr/bin/python3 skins/sources/zrocr_pictures.py
import os
import sys

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "zrocr")
WIDTH, HEIGHT = 360, 240
FONT = "WenQuanYi Micro Hei"

# One line a kind: the button (the pictures' stem), the caption, the accent
# colour, and the pictogram drawn on the card.
KINDS = [
    ("btn_idcardfront", "身份证正面", "#2F7CF6", "portrait"),
    ("btn_idcardback", "身份证反面", "#2F7CF6", "emblem"),
    ("btn_bankcard", "银行卡", "#E08A1E", "chip"),
    ("btn_business", "营业执照", "#C8433A", "seal"),
    ("btn_driving", "驾驶证", "#2E9E6A", "wheel"),
    ("btn_vehicle", "行驶证", "#2E9E6A", "car"),
    ("btn_ticket", "火车票", "#3A74C8", "train"),
    ("btn_taxi", "出租车票", "#D6A300", "taxi"),
    ("btn_vatinvoice", "增值税发票", "#7A55C8", "table"),
    ("btn_invoice", "定额发票", "#7A55C8", "amount"),
]


def pictogram(kind, c):
    """Shapes inside the card, whose top left corner is at (90, 40), 180 x 114."""
    lines = "".join(
        f'<rect x="{x}" y="{y}" width="{w}" height="6" rx="3" fill="{c}" opacity="0.35"/>'
        for x, y, w in [(172, 70, 80), (172, 86, 64), (172, 102, 72), (172, 118, 50)])
    if kind == "portrait":
        return lines + (f'<rect x="106" y="62" width="52" height="66" rx="6" fill="{c}" opacity="0.15"/>'
                        f'<circle cx="132" cy="84" r="12" fill="{c}"/>'
                        f'<path d="M112 124 q20 -28 40 0 z" fill="{c}"/>')
    if kind == "emblem":
        return lines + (f'<circle cx="132" cy="94" r="26" fill="none" stroke="{c}" stroke-width="4"/>'
                        f'<path d="M132 76 l5 12 h13 l-10 8 l4 13 l-12 -8 l-12 8 l4 -13 l-10 -8 h13 z" fill="{c}"/>')
    if kind == "chip":
        return (f'<rect x="90" y="62" width="180" height="16" fill="{c}" opacity="0.8"/>'
                f'<rect x="106" y="92" width="34" height="26" rx="4" fill="#E8C25A" stroke="{c}" stroke-width="2"/>'
                f'<path d="M106 105 h34 M123 92 v26" stroke="{c}" stroke-width="1.5"/>'
                + "".join(f'<rect x="{x}" y="128" width="22" height="6" rx="3" fill="{c}" opacity="0.45"/>'
                          for x in (106, 134, 162, 190)))
    if kind == "seal":
        return (lines.replace('x="172"', 'x="106"')
                + f'<circle cx="224" cy="112" r="22" fill="none" stroke="{c}" stroke-width="4"/>'
                f'<path d="M224 98 l4 10 h10 l-8 6 l3 10 l-9 -6 l-9 6 l3 -10 l-8 -6 h10 z" fill="{c}"/>')
    if kind == "wheel":
        return lines + (f'<circle cx="132" cy="97" r="27" fill="none" stroke="{c}" stroke-width="6"/>'
                        f'<circle cx="132" cy="97" r="7" fill="{c}"/>'
                        f'<path d="M107 92 h50 M132 97 v27" stroke="{c}" stroke-width="6"/>')
    if kind == "car":
        return lines + '<g transform="translate(6 0)">' + (f'<path d="M104 112 l8 -18 q3 -6 10 -6 h22 q7 0 10 6 l8 18 z" fill="{c}"/>'
                        f'<rect x="100" y="110" width="66" height="16" rx="5" fill="{c}"/>'
                        f'<circle cx="116" cy="128" r="7" fill="#FFFFFF" stroke="{c}" stroke-width="4"/>'
                        f'<circle cx="150" cy="128" r="7" fill="#FFFFFF" stroke="{c}" stroke-width="4"/>') + '</g>'
    if kind == "train":
        return lines + (f'<rect x="108" y="66" width="48" height="56" rx="10" fill="{c}"/>'
                        f'<rect x="115" y="74" width="34" height="18" rx="3" fill="#FFFFFF"/>'
                        f'<circle cx="120" cy="108" r="4" fill="#FFFFFF"/><circle cx="144" cy="108" r="4" fill="#FFFFFF"/>'
                        f'<path d="M112 134 l8 -12 M152 134 l-8 -12" stroke="{c}" stroke-width="4"/>')
    if kind == "taxi":
        return lines + '<g transform="translate(4 0)">' + (f'<rect x="120" y="70" width="24" height="10" rx="2" fill="{c}"/>'
                        f'<path d="M104 108 l8 -20 h40 l8 20 z" fill="{c}"/>'
                        f'<rect x="100" y="106" width="64" height="16" rx="5" fill="{c}"/>'
                        f'<circle cx="116" cy="124" r="6" fill="#FFFFFF" stroke="{c}" stroke-width="3"/>'
                        f'<circle cx="148" cy="124" r="6" fill="#FFFFFF" stroke="{c}" stroke-width="3"/>') + '</g>'
    if kind == "table":
        rows = "".join(f'<path d="M106 {y} h148" stroke="{c}" stroke-width="2" opacity="0.6"/>' for y in (84, 102, 120))
        cols = "".join(f'<path d="M{x} 66 v72" stroke="{c}" stroke-width="2" opacity="0.6"/>' for x in (160, 208))
        return (f'<rect x="106" y="66" width="148" height="72" fill="none" stroke="{c}" stroke-width="3"/>'
                + rows + cols + f'<rect x="106" y="66" width="148" height="18" fill="{c}" opacity="0.3"/>')
    if kind == "amount":
        return (f'<text x="180" y="112" font-family="{FONT}" font-size="34" font-weight="bold" fill="{c}" '
                f'text-anchor="middle">¥ 10</text>'
                f'<path d="M106 124 h148" stroke="{c}" stroke-width="2" stroke-dasharray="6 4"/>'
                f'<rect x="130" y="60" width="100" height="8" rx="4" fill="{c}" opacity="0.35"/>')
    raise ValueError(kind)


def button_svg(caption, colour, kind, hot):
    border = colour if hot else "#D0DAE8"
    background = "#F2F7FF" if hot else "#FFFFFF"
    # The hot card is lifted: a soft shadow of the accent colour below it.
    lift = (f'<rect x="94" y="47" width="180" height="114" rx="12" fill="{colour}" opacity="0.12"/>'
            f'<rect x="92" y="44" width="180" height="114" rx="12" fill="{colour}" opacity="0.12"/>') if hot else ""
    return f'''<svg xmlns="http://www.w3.org/2000/svg" width="{WIDTH}" height="{HEIGHT}">
  <rect x="2" y="2" width="{WIDTH - 4}" height="{HEIGHT - 4}" rx="14" fill="{background}"
        stroke="{border}" stroke-width="2" stroke-dasharray="{"" if hot else "8 6"}"/>
  {lift}<rect x="90" y="40" width="180" height="114" rx="12" fill="#FFFFFF" stroke="{colour}" stroke-width="3"/>
  {pictogram(kind, colour)}
  <circle cx="262" cy="48" r="17" fill="{colour}"/>
  <path d="M262 39 v18 M253 48 h18" stroke="#FFFFFF" stroke-width="4" stroke-linecap="round"/>
  <text x="{WIDTH // 2}" y="192" font-family="{FONT}" font-size="20" fill="#333333" text-anchor="middle">添加{caption}图片</text>
  <text x="{WIDTH // 2}" y="218" font-family="{FONT}" font-size="13" fill="#999999" text-anchor="middle">点击选择，或将图片拖到这里</text>
</svg>'''


def progress_svg():
    return '''<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8">
  <rect width="8" height="8" fill="#2F7CF6"/></svg>'''


def render(svg, name):
    loader = GdkPixbuf.PixbufLoader.new_with_type("svg")
    loader.write(svg.encode("utf-8"))
    loader.close()
    loader.get_pixbuf().savev(os.path.join(OUT, name), "png", [], [])


def main():
    for button, caption, colour, kind in KINDS:
        render(button_svg(caption, colour, kind, False), f"{button}-1.png")
        render(button_svg(caption, colour, kind, True), f"{button}-2.png")
    render(progress_svg(), "progress.png")
    return 0


if __name__ == "__main__":
    sys.exit(main())
