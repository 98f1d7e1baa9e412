# Prints the colour the X server shows at a point as RRGGBB: screen_pixel.py X Y
# (read the way a screenshot is, which also covers a window manager's frames)
import sys
import gi
gi.require_version("Gdk", "3.0")
from gi.repository import Gdk

x, y = map(int, sys.argv[1:3])
pixbuf = Gdk.pixbuf_get_from_window(Gdk.get_default_root_window(), x, y, 1, 1)
if pixbuf is None:
    sys.exit(1)
r, g, b = pixbuf.get_pixels()[:3]
print("%02x%02x%02x" % (r, g, b))
