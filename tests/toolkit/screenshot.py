# Saves what the X server shows in a rectangle as a PNG: screenshot.py OUT X Y W H
import sys
import gi
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk

out, x, y, w, h = sys.argv[1], *map(int, sys.argv[2:6])
root = Gdk.get_default_root_window()
pixbuf = Gdk.pixbuf_get_from_window(root, x, y, w, h)
if pixbuf is None:
    sys.exit(1)
pixbuf.savev(out, "png", [], [])
