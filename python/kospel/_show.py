"""How a run shows itself in a notebook: one display bundle of its picture,
with the error (or why the run stopped) under it.

The bundle's ``text/html`` holds the picture as an ``<img>`` of a data URL,
which is what front ends prefer and what ``jupyter nbconvert --to html``
keeps whole (an inline SVG loses its shapes there, and an SVG with its XML
declaration stops the export). The picture's own type is in the bundle too,
for front ends that show images but not HTML, and ``text/plain`` last.
"""

from . import _kospel

# The picture kinds a bundle may show, with their types.
PICTURE_TYPES = {"png": "image/png", "svg": "image/svg+xml", "gif": "image/gif"}

ERROR_STYLE = "color:#c00;background:#fdd;margin:4px 0 0;padding:4px 6px;white-space:pre-wrap"
NOTE_STYLE = "color:#555;margin:4px 0 0;padding:2px 6px;white-space:pre-wrap"


def stop_text(ending, max_events):
    """Why a run stopped before its end, the same words in the magic, the
    kernel and a shown result; None for a run that finished or failed."""
    if ending == "max_steps":
        return (f"Stopped at the steps allowed: {max_events:,} steps "
                "(max_steps=None, or %max-steps 0 in the kospel kernel, for no limit).")
    if ending == "no_key":
        return "Stopped at a WAIT with no key left."
    return None


def svg_text(svg):
    """The SVG without its XML declaration: a notebook holds it as text,
    which may not declare an encoding of its own."""
    text = svg.decode("utf-8")
    if text.startswith("<?xml"):
        text = text[text.index("?>") + 2:].lstrip()
    return text


def picture_bundle(result, picture="png"):
    """The picture of the result in each of its forms, without words."""
    import base64

    if picture not in PICTURE_TYPES:
        raise ValueError(f"a picture is one of {', '.join(PICTURE_TYPES)}, not {picture!r}")
    if picture == "png":
        data = result.png()
    elif picture == "svg":
        data = result.svg()
    else:
        data = result.gif()
    encoded = base64.b64encode(data).decode("ascii")
    kind = PICTURE_TYPES[picture]
    bundle = {kind: svg_text(data) if picture == "svg" else encoded}
    image = (f'<img src="data:{kind};base64,{encoded}" '
             f'width="{_kospel.SCREEN_WIDTH}" height="{_kospel.SCREEN_HEIGHT}" '
             f'alt="the drawing of the program" style="image-rendering:pixelated;max-width:100%">')
    return bundle, image


def result_bundle(result, picture="png", words=True):
    """The display bundle of a result: its picture, and with words the error
    in red under it (or why the run stopped), as ``text/html`` shows them
    together and ``text/plain`` says them."""
    import html

    bundle, image = picture_bundle(result, picture)
    parts = [image]
    plain = [repr(result)]
    if words:
        if result.status:
            parts.append(f'<pre class="kospel-error" style="{ERROR_STYLE}">{html.escape(result.error)}</pre>')
            plain.append(result.error)
        else:
            note = stop_text(result.ending, result._max_events)
            if note:
                parts.append(f'<pre class="kospel-note" style="{NOTE_STYLE}">{html.escape(note)}</pre>')
                plain.append(note)
    bundle["text/html"] = '<div class="kospel-result">' + "".join(parts) + "</div>"
    bundle["text/plain"] = "\n".join(plain)
    return bundle


class Shown:
    """A result shown with the picture of one's choosing: what
    :meth:`kospel.Result.show` gives. A notebook shows it as it shows the
    result itself."""

    __slots__ = ("_result", "_picture")

    def __init__(self, result, picture):
        if picture not in PICTURE_TYPES:
            raise ValueError(f"a picture is one of {', '.join(PICTURE_TYPES)}, not {picture!r}")
        self._result = result
        self._picture = picture

    def _repr_mimebundle_(self, include=None, exclude=None):
        return result_bundle(self._result, self._picture)

    def __repr__(self):
        return repr(self._result)
