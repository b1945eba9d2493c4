#!/usr/bin/env python3
"""Serves a promotion catalogue, its ads-switch list and their pictures on this
machine only (127.0.0.1), for previewing promotions without the maker's servers.

    tools/promo_server.py                   # content/promo on http://127.0.0.1:8642
    tools/promo_server.py --port 9000 --root my/catalogue

In .xml files, {{SERVER}} is replaced by the address being served, so that the
picture addresses follow the port. Only GET and HEAD of files below the root
are answered; there are no directory listings."""
import argparse
import functools
import http.server
import io
import pathlib
import sys

PLACEHOLDER = b"{{SERVER}}"


class PromoHandler(http.server.SimpleHTTPRequestHandler):
    server_origin = ""

    def list_directory(self, path):
        self.send_error(404, "No listing")
        return None

    def send_head(self):
        path = pathlib.Path(self.translate_path(self.path))
        if path.suffix != ".xml" or not path.is_file():
            return super().send_head()
        body = path.read_bytes().replace(PLACEHOLDER, self.server_origin.encode())
        self.send_response(200)
        self.send_header("Content-Type", "text/xml; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        return io.BytesIO(body)


def main():
    here = pathlib.Path(__file__).resolve().parent
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--port", type=int, default=8642, help="port on 127.0.0.1 (default 8642, the build's default)")
    parser.add_argument("--root", type=pathlib.Path, default=here.parent / "content" / "promo",
                        help="folder to serve (default: content/promo)")
    args = parser.parse_args()
    root = args.root.resolve()
    if not root.is_dir():
        sys.exit(f"promo_server: no folder {root}")
    origin = f"http://127.0.0.1:{args.port}"
    handler = functools.partial(type("Handler", (PromoHandler,), {"server_origin": origin}), directory=str(root))
    with http.server.ThreadingHTTPServer(("127.0.0.1", args.port), handler) as server:
        print(f"promo_server: serving {root} on {origin}", flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
