#!/usr/bin/python3
# Renders the skins' icon sources (skins/icon-sources/<skin>/*.svg) into the skin
# folders, at their drawn size (name.png) and twice that (name@200.png, the name
# the toolkit looks up at 200 percent). Needs python3-gi and the SVG loader of
# gdk-pixbuf (librsvg2-common); the PNGs are kept in the repository, so the build
# does not run this.
import pathlib
import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf

root = pathlib.Path(__file__).resolve().parent.parent / "skins"
for source in sorted((root / "icon-sources").glob("*/*.svg")):
    skin = root / source.parent.name
    base = GdkPixbuf.Pixbuf.new_from_file(str(source))
    for factor, suffix in ((1, ""), (2, "@200")):
        picture = GdkPixbuf.Pixbuf.new_from_file_at_size(str(source), base.get_width() * factor,
                                                         base.get_height() * factor)
        picture.savev(str(skin / f"{source.stem}{suffix}.png"), "png", [], [])
        print(skin.name + "/" + source.stem + suffix + ".png")
