#!/usr/bin/env python3
"""A mail server for the service's tests: SMTP (RFC 5321) on loopback with STARTTLS (RFC 3207)
and AUTH PLAIN/LOGIN (RFC 4954), one connection at a time. Each message it accepts is written to
MAIL_DIR as <n>.eml, with a first line telling whether it came under TLS and who signed in.
With --no-starttls it offers no TLS, as a server on a hostile path would."""
import argparse
import base64
import os
import socket
import ssl


def serve(conn, args, context, counter):
    reader = conn.makefile("rb")
    tls = False
    user = ""

    def send(line):
        conn.sendall((line + "\r\n").encode())

    send("220 standin ESMTP")
    sender, recipients = "", []
    while True:
        raw = reader.readline()
        if not raw:
            return
        line = raw.decode("utf-8", "replace").rstrip("\r\n")
        verb = line.split(" ", 1)[0].upper()
        if verb in ("EHLO", "HELO"):
            features = ["250-standin"]
            if not tls and not args.no_starttls:
                features.append("250-STARTTLS")
            if tls:
                features.append("250-AUTH PLAIN LOGIN")
            features.append("250 8BITMIME")
            conn.sendall(("\r\n".join(features) + "\r\n").encode())
        elif verb == "STARTTLS" and not tls and not args.no_starttls:
            send("220 go ahead")
            conn = context.wrap_socket(conn, server_side=True)
            reader = conn.makefile("rb")
            tls = True
        elif verb == "AUTH" and tls:
            parts = line.split(" ")
            if parts[1].upper() == "PLAIN":
                blob = parts[2] if len(parts) > 2 else None
                if blob is None:
                    send("334 ")
                    blob = reader.readline().decode().strip()
                _, name, password = base64.b64decode(blob).decode().split("\0")
            else:
                send("334 VXNlcm5hbWU6")
                name = base64.b64decode(reader.readline().strip()).decode()
                send("334 UGFzc3dvcmQ6")
                password = base64.b64decode(reader.readline().strip()).decode()
            if (name, password) == (args.user, args.password):
                user = name
                send("235 ok")
            else:
                send("535 bad credentials")
        elif verb == "MAIL":
            if args.user and not user:
                send("530 authentication required")
                continue
            sender, recipients = line[10:].strip(), []
            send("250 ok")
        elif verb == "RCPT":
            recipients.append(line[8:].strip())
            send("250 ok")
        elif verb == "DATA":
            send("354 end with .")
            body = []
            while True:
                piece = reader.readline()
                if not piece or piece in (b".\r\n", b".\n"):
                    break
                body.append(piece.decode("utf-8", "replace"))
            counter[0] += 1
            path = os.path.join(args.mail_dir, "%d.eml" % counter[0])
            with open(path + ".part", "w") as out:
                out.write("X-Standin: tls=%s user=%s from=%s to=%s\n" % (tls, user, sender, ",".join(recipients)))
                out.write("".join(body))
            os.rename(path + ".part", path)
            send("250 queued")
        elif verb == "QUIT":
            send("221 bye")
            return
        elif verb in ("RSET", "NOOP"):
            send("250 ok")
        else:
            send("502 not here")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--mail-dir", required=True)
    parser.add_argument("--user", default="")
    parser.add_argument("--password", default="")
    parser.add_argument("--no-starttls", action="store_true")
    args = parser.parse_args()
    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(args.cert, args.key)
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    with open(args.port_file + ".part", "w") as out:
        out.write(str(listener.getsockname()[1]))
    os.rename(args.port_file + ".part", args.port_file)
    counter = [0]
    while True:
        conn, _ = listener.accept()
        conn.settimeout(30)
        try:
            serve(conn, args, context, counter)
        except (OSError, ValueError, IndexError):
            pass
        finally:
            conn.close()


if __name__ == "__main__":
    main()
