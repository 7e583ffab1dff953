#!/usr/bin/python3
"""A stand-in for the maker's web service on loopback HTTPS, for development runs and tests.

It speaks the JSON protocol of the desktop application and the profile library, keeps one account with
profiles and counters, serves the files the replies point to, and takes test controls under /_control/.
See README.md beside this file.
"""

import argparse
import copy
import gzip
import html
import http.server
import json
import os
import secrets
import shutil
import socketserver
import ssl
import subprocess
import sys
import threading
import time
import urllib.parse

import qrcode
import qrcode.image.pure

from personal_sofa import KEMAR_SOFA, PersonalSofaFiles

APP_CLIENT_KEY = "5e1f0c2a9b7d4e6f8a1b2c3d4e5f6a7b"
LIBRARY_CLIENT_KEY = "9c8b7a6f5e4d3c2b1a0f9e8d7c6b5a49"
SIGNATURE_MAGIC = b"TSYSIG01"

JSON_ENDPOINTS = (
    "status-check/v1.0",
    "v1.0/onboarding-sessions",
    "pull-client/v1.1",
    "v1.0/hrtf-info-update",
    "qr-code-generator/v1.0",
    "v1.0/resources",
)


def version_key(text):
    """A dotted version as numbers for comparing; parts that are not numbers count as 0."""
    return tuple(int(part) if part.isdigit() else 0 for part in str(text).split("."))


def new_exec_id():
    return secrets.token_hex(8)


def run_openssl(*arguments, cwd):
    subprocess.run(["openssl", *arguments], cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def make_certificates(folder):
    """A CA made now, a server certificate for 127.0.0.1 signed by it, and the installer signing key."""
    run_openssl("ecparam", "-name", "prime256v1", "-genkey", "-noout", "-out", "ca.key", cwd=folder)
    run_openssl("req", "-x509", "-new", "-key", "ca.key", "-sha256", "-days", "2", "-subj",
                "/CN=Tessary local service test CA", "-addext", "basicConstraints=critical,CA:TRUE",
                "-addext", "keyUsage=critical,keyCertSign,cRLSign", "-out", "ca.pem", cwd=folder)
    run_openssl("ecparam", "-name", "prime256v1", "-genkey", "-noout", "-out", "server.key", cwd=folder)
    run_openssl("req", "-new", "-key", "server.key", "-subj", "/CN=127.0.0.1", "-out", "server.csr", cwd=folder)
    with open(os.path.join(folder, "server.ext"), "w") as extensions:
        extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                         "extendedKeyUsage=serverAuth\n")
    run_openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                "-days", "2", "-sha256", "-extfile", "server.ext", "-out", "server.pem", cwd=folder)
    run_openssl("ecparam", "-name", "prime256v1", "-genkey", "-noout", "-out", "update-signing.key", cwd=folder)
    run_openssl("ec", "-in", "update-signing.key", "-pubout", "-out", "update-signing.pub.pem", cwd=folder)


def sign_payload(folder, payload):
    """The payload followed by its detached signature, the signature's length and the trailer mark."""
    path = os.path.join(folder, "installer.payload")
    with open(path, "wb") as out:
        out.write(payload)
    signature = subprocess.run(["openssl", "dgst", "-sha256", "-sign", "update-signing.key", path],
                               cwd=folder, check=True, capture_output=True).stdout
    return payload + signature + len(signature).to_bytes(4, "little") + SIGNATURE_MAGIC


INSTALLER_SCRIPT = b"""#!/bin/sh
# Test installer of the local service: records how it was started, changes nothing else.
if [ -n "$TESSARY_INSTALLER_MARKER" ]; then
    printf '%s\\n' "$0" "$@" > "$TESSARY_INSTALLER_MARKER.part" && mv "$TESSARY_INSTALLER_MARKER.part" "$TESSARY_INSTALLER_MARKER"
fi
exit 0
"""


PAGE_BACKGROUND = "#dcebf5"


def page_html(path):
    """A small page that names itself, on a light blue that neither the screens nor the web engine draw."""
    name = html.escape(urllib.parse.unquote(path))
    return (f'<!DOCTYPE html><html><head><meta charset="utf-8"><title>{name}</title></head>'
            f'<body style="margin:0;padding:24px;background:{PAGE_BACKGROUND};color:#102030;font-family:sans-serif">'
            f'<h1>{name}</h1><p>A page of the local service.</p></body></html>').encode()


def sample_in_app_message(page_base):
    texts = lambda prefix, en: {f"{prefix}_{lang}": f"{en} ({lang})" if lang != "en" else en
                                for lang in ("en", "ja", "de", "fr", "es")}
    cta = {**{f"CTA_text_{lang}": text for lang, text in
              (("en", "Try it"), ("ja", "Try it (ja)"), ("de", "Try it (de)"), ("fr", "Try it (fr)"),
               ("es", "Try it (es)"))},
           "href": page_base + "pages/offer", "CTA_text_color": "#FFFFFFFF", "CTA_background_color": "#FF2060C0",
           "CTA_border_color": "#FF2060C0", "webview": True, "add_user_info": True}
    dismiss = {"Dismiss_text_color": "#FFCCCCCC", **texts("Dismiss_text", "Not now")}
    header = {**texts("text", "Get <20%> off studio presets"), "text_color": "#FFFFFFFF"}
    return {
        "message_name": "studio-offer", "message_id": "msg-0001", "segment_name": "all", "segment_id": "seg-1",
        "message_rank": 1,
        "message_info": {
            "message_1": {"show": True, "border_color": "#FF2060C0", "background_color": "#FF101820",
                          "CTA_1": cta, "Dismiss_1": dismiss, "header_1": header,
                          "promo_code": {"promo_code_color": "#FFFFD040"}},
            "placeholders": {"discount_code": "ZORVA20"},
        },
    }


class ServiceState:
    """Everything the service remembers, guarded by one lock."""

    def __init__(self, base, plain_base, folder):
        self.base = base
        self.plain_base = plain_base
        self.folder = folder
        self.lock = threading.Lock()
        self.log = []
        self.failures = []
        self.released = threading.Event()
        self.sessions = {}
        self.next_profile = 1
        self.installer_kind = "signed"
        self.installer_program = None
        self.hrtf_source = "personal"
        self.personal_sofa = PersonalSofaFiles(folder)
        self.account = {"hrtf_allowed": 5, "hrtf_requested": 0, "pull_allowed": 20, "pull_requested": 0}
        self.profiles = []
        self.selection_index = 0
        self.on_file = {"hrtf_id": "", "image_info_index": 0, "img_id": "", "tessary_id": ""}
        self.add_profile("Profile1")
        self.account["hrtf_requested"] = 1
        # The release the service publishes: a client that sends an older version, or any client while
        # "force_update" is set, is offered it; by default that is nobody who runs this build.
        self.software_update = {
            "latest_release_version": "2.3.0.7",
            "download_url": base + "files/installer.exe",
            "release_notes": "Version 2.3.0.7",
            "release_notes_urls": {lang: base + f"files/notes/{lang}.txt" for lang in ("en", "ja", "es", "de", "fr")},
            "force_update": False,
        }
        self.tessary_update_message = "A newer personal HRTF is available."
        # The application's web engine trusts only the system's authorities, never the CA made at start: the
        # page that an in-app message opens inside the application is linked on the plain-HTTP listener.
        self.in_app_messages = [sample_in_app_message(plain_base)]
        self.resources = {"file_version": "1.0.3", "download_url": base + "files/links.csv"}

    def installer_payload(self):
        """The program the installer download carries: the shell-script stand-in, or the file a test named."""
        if self.installer_program is None:
            return INSTALLER_SCRIPT
        with open(self.installer_program, "rb") as program:
            return program.read()

    # Account ------------------------------------------------------------------------------------------------

    def add_profile(self, name):
        number = self.next_profile
        self.next_profile += 1
        profile = {"img_id": f"img-{number:04d}", "name": name, "hrtf_ids": [f"hrtf-{number:04d}"],
                   "tessary_id": f"tes-{number:04d}", "head": number - 1}
        self.profiles.append(profile)
        self.selection_index = len(self.profiles) - 1
        return profile

    def replace_profiles(self, names):
        """The account holds exactly the profiles named, the last one selected; an empty list is a new user."""
        self.profiles = []
        self.selection_index = 0
        for name in names:
            self.add_profile(name)
        self.account["hrtf_requested"] = len(self.profiles)

    def selected(self):
        if not self.profiles:
            return None
        return self.profiles[min(self.selection_index, len(self.profiles) - 1)]

    def selection_info(self):
        profile = self.selected()
        if profile is None:
            return {"image_info_index": -1, "img_id": "", "tessary_id": "", "hrtf_id": ""}
        return {"image_info_index": self.profiles.index(profile), "img_id": profile["img_id"],
                "tessary_id": profile["tessary_id"], "hrtf_id": profile["hrtf_ids"][-1]}

    def profile_by_img(self, img_id):
        return next((p for p in self.profiles if p["img_id"] == img_id), None)

    def profile_by_hrtf(self, hrtf_id):
        return next((p for p in self.profiles if hrtf_id in p["hrtf_ids"]), None)

    def session_for(self, requested_id):
        """The session named by a usable id, or a fresh one for "", "-1" and white space."""
        session_id = (requested_id or "").strip()
        if session_id in ("", "-1"):
            session_id = "sess-" + secrets.token_hex(6)
        if session_id not in self.sessions:
            quoted = urllib.parse.quote(session_id, safe="")
            self.sessions[session_id] = {"onboard_session_id": session_id,
                                         "session_url": self.base + f"session/{quoted}",
                                         "qr_image_url": self.base + f"files/qr/{quoted}.png"}
        return self.sessions[session_id]

    # Replies ------------------------------------------------------------------------------------------------

    @staticmethod
    def ok_part(**members):
        return {"status_code": 200, "return_code": 1, "message": "OK", **members}

    def top(self, status=200, return_code=1, message="OK", **members):
        return {"status_code": status, "return_code": return_code, "exec_id": new_exec_id(), "message": message,
                **members}

    def status_check(self, body):
        session = body.get("onboard_session_info") or {}
        if session.get("onboard_session_id"):
            self.session_for(session["onboard_session_id"])
        reply = self.top(timestamp=time.strftime("%Y-%m-%dT%H:%M:%SZ", time.gmtime()))
        enabled = lambda name: (body.get(name) or {}).get("enable") == 1

        if enabled("software_update_check"):
            reply["software_update_info"] = self.software_update_part(body["software_update_check"])
        if enabled("tessary_update_check"):
            params = (body.get("tessary_update_check") or {}).get("params") or {}
            current = self.selection_info()
            up_to_date = params.get("current_hrtf_id") == current["hrtf_id"]
            reply["tessary_update_info"] = {"status_code": 200, "return_code": 4 if up_to_date else 1,
                                            "message": "OK",
                                            "tessary_update_info": "" if up_to_date else self.tessary_update_message}
        if enabled("user_hrtf_info_fetch"):
            reply["user_hrtf_info"] = self.ok_part(
                **self.account,
                hrtf_selection_info=self.selection_info(),
                hrtf_on_file_info=dict(self.on_file),
                profile_info={"image_info": [{"img_id": p["img_id"], "name": p["name"],
                                              "hrtf_ids": list(p["hrtf_ids"])} for p in self.profiles]})
        if enabled("in_app_messages_fetch"):
            reply["in_app_messages_fetch_info"] = self.ok_part(in_app_messages=copy.deepcopy(self.in_app_messages))
        if enabled("resources_update_check"):
            reply["resources_update_info"] = self.ok_part()
        if enabled("hrtf_submission_check"):
            reply["hrtf_submission_info"] = {"pending_submissions": [], "failed_submissions": []}
        return reply

    def onboarding(self, body):
        session = self.session_for((body.get("onboard_session_info") or {}).get("onboard_session_id"))
        return self.top(session_url_info=dict(session))

    def pull(self, body):
        self.session_for((body.get("onboard_session_info") or {}).get("onboard_session_id"))
        profile = self.selected()
        if profile is None:
            return self.top(401, 7, "No profile")
        if self.account["pull_requested"] >= self.account["pull_allowed"]:
            return self.top(403, 2, "No pulls left")
        self.account["pull_requested"] += 1
        urls = [{"hrtf_id": hrtf_id, "hrtf_url": self.base + f"files/hrtf/{hrtf_id}.sofa",
                 "img_id": profile["img_id"], "tessary_id": profile["tessary_id"]} for hrtf_id in profile["hrtf_ids"]]
        return self.top(hrtf_selection_info={"img_id": profile["img_id"], "tessary_id": profile["tessary_id"],
                                             "urls_index": len(urls) - 1},
                        urls=urls)

    def hrtf_info_update(self, body):
        operations = body.get("hrtf_info") or {}
        reply = self.top()
        part = lambda status, code, message: {"status_code": status, "return_code": code, "message": message}

        update = operations.get("update_profile_info") or {}
        entries = ((update.get("params") or {}).get("image_info")) or []
        if update.get("enable") == 1:
            entry = entries[0] if entries and isinstance(entries[0], dict) else {}
            profile = self.profile_by_img(entry.get("img_id", ""))
            name = str(entry.get("updated_name", ""))
            if profile is None:
                reply["update_profile_info"] = part(403, 4, "Profile does not exist")
            elif not name or not name.isalnum():
                reply["update_profile_info"] = part(403, 3, "Names may only contain letters and numbers")
            elif any(p is not profile and p["name"] == name for p in self.profiles):
                reply["update_profile_info"] = part(403, 2, "Name already taken")
            else:
                profile["name"] = name
                reply["update_profile_info"] = part(200, 1, "OK")
        else:
            reply["update_profile_info"] = part(200, 1, "OK")

        if "update_hrtf_selection_info" in operations:
            target = ((operations["update_hrtf_selection_info"].get("params")) or {}).get("img_id", "")
            profile = self.profile_by_img(target)
            if profile is None:
                reply["update_hrtf_selection_info"] = part(403, 3, "Profile does not exist")
            elif profile is self.selected():
                reply["update_hrtf_selection_info"] = part(403, 1, "Already selected")
            else:
                self.selection_index = self.profiles.index(profile)
                reply["update_hrtf_selection_info"] = part(200, 1, "OK")

        if "update_hrtf_on_file_info" in operations:
            params = operations["update_hrtf_on_file_info"].get("params") or {}
            profile = self.profile_by_img(params.get("img_id", ""))
            self.on_file = {"hrtf_id": params.get("hrtf_id", ""), "img_id": params.get("img_id", ""),
                            "tessary_id": params.get("tessary_id", ""),
                            "image_info_index": self.profiles.index(profile) if profile else -1}
            reply["update_hrtf_on_file_info"] = part(200, 1, "OK")

        if "remove_profile_info" in operations:
            target = ((operations["remove_profile_info"].get("params")) or {}).get("img_id", "")
            profile = self.profile_by_img(target)
            if profile is None:
                reply["remove_profile_info"] = part(403, 1, "Already removed")
            elif len(self.profiles) == 1:
                reply["remove_profile_info"] = part(403, 3, "The only profile cannot be removed")
            else:
                was_selected = profile is self.selected()
                index = self.profiles.index(profile)
                self.profiles.remove(profile)
                if was_selected:
                    self.selection_index = 0
                elif index < self.selection_index:
                    self.selection_index -= 1
                reply["remove_profile_info"] = part(200, 1, "OK")
        return reply

    def qr_code(self, body):
        session_info = body.get("onboard_session_info") or {}
        if not session_info.get("onboard_session_id"):
            return self.top(400, 2, "An onboarding session is required")
        session = self.session_for(session_info["onboard_session_id"])
        return self.top(qr_image_url=session["qr_image_url"],
                        qr_code_resources_info={"instruction_info": {"video_url": self.base + "pages/instructions"}})

    def resources_reply(self, body):
        return self.top(resource_info={"general": dict(self.resources)})

    def phone_finished(self, name):
        self.account["hrtf_requested"] += 1
        return self.add_profile(name or f"Profile{self.next_profile}")

    # Files --------------------------------------------------------------------------------------------------

    def software_update_part(self, check):
        """The update on offer for the version the client sends, or a part that offers none."""
        update = self.software_update
        sent = str(check.get("product_version", ""))
        if update.get("force_update") is True or version_key(update["latest_release_version"]) > version_key(sent):
            return self.ok_part(**copy.deepcopy(update))
        return {"status_code": 200, "return_code": 4, "message": "No update available"}

    def file_for(self, path):
        """(content type, bytes) of a served file, or None."""
        if path.startswith("files/hrtf/") and path.endswith(".sofa"):
            hrtf_id = urllib.parse.unquote(path[len("files/hrtf/"):-len(".sofa")])
            profile = self.profile_by_hrtf(hrtf_id)
            if profile is None:
                return None
            if self.hrtf_source == "kemar":
                with open(KEMAR_SOFA, "rb") as source:
                    return "application/x-netcdf", source.read()
            return "application/x-netcdf", self.personal_sofa.file_bytes(profile["head"])
        if path.startswith("files/qr/") and path.endswith(".png"):
            session_id = urllib.parse.unquote(path[len("files/qr/"):-len(".png")])
            session = self.sessions.get(session_id)
            if session is None:
                return None
            image = qrcode.make(session["session_url"], image_factory=qrcode.image.pure.PyPNGImage)
            with open(os.path.join(self.folder, "qr.png"), "wb") as out:
                image.save(out)
            with open(os.path.join(self.folder, "qr.png"), "rb") as source:
                return "image/png", source.read()
        if path.startswith("files/notes/") and path.endswith(".txt"):
            language = path[len("files/notes/"):-len(".txt")]
            version = self.software_update["latest_release_version"]
            text = (f"Version: {version}\nIssue Date: 2026-12-01\nRelease Notes:\n"
                    f"- Release notes in {language}.\n- Faster profile switching.\n- Fixes.\n")
            return "text/plain; charset=utf-8", text.encode()
        if path == "files/links.csv":
            lines = [f"ver,{self.resources['file_version']}"]
            for link_id in ("tessary_link", "help_qr_link", "help_link", "help_no_audio", "watch_btn_link",
                            "terms_link", "policy_link"):
                group = link_id.replace("_link", "")
                lines.append(f"{group}.link_id,{link_id},{group}.link,{self.base}pages/{link_id}")
            return "text/csv", ("\n".join(lines) + "\n").encode()
        if path == "files/installer.exe":
            if self.installer_kind == "unsigned":
                return "application/octet-stream", INSTALLER_SCRIPT
            signed = sign_payload(self.folder, self.installer_payload())
            if self.installer_kind == "bad_signature":
                signed = signed.replace(b"exit 0", b"exit 1", 1)
            return "application/octet-stream", signed
        if path.startswith("session/") or path.startswith("pages/"):
            return "text/html; charset=utf-8", page_html(path)
        if path == "probe":
            return "text/plain", b"online\n"
        return None

    # Failures -----------------------------------------------------------------------------------------------

    def take_failure(self, path):
        """The first failure rule whose endpoint matches `path`, used up once."""
        for rule in self.failures:
            endpoint = rule.get("endpoint", "").lstrip("/")
            if path == endpoint or (endpoint and path.startswith(endpoint)):
                times = rule.get("times", -1)
                if times > 0:
                    rule["times"] = times - 1
                    if rule["times"] == 0:
                        self.failures.remove(rule)
                return dict(rule)
        return None


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "TessaryLocalService/1.0"

    def log_message(self, *arguments):
        pass

    @property
    def state(self):
        return self.server.state

    def setup(self):
        super().setup()
        self.connection.settimeout(120)

    # Plumbing -----------------------------------------------------------------------------------------------

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def send_bytes(self, status, content_type, data, length=None, extra_headers=()):
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        if length is not False:
            self.send_header("Content-Length", str(len(data) if length is None else length))
        for name, value in extra_headers:
            self.send_header(name, value)
        self.send_header("Connection", "close")
        self.end_headers()
        self.close_connection = True
        self.wfile.write(data)
        self.wfile.flush()

    def send_json(self, status, value):
        self.send_bytes(status, "application/json", json.dumps(value, indent=2).encode())

    def drop(self):
        self.close_connection = True
        try:
            self.connection.shutdown(2)
        except OSError:
            pass

    def split_path(self):
        parsed = urllib.parse.urlsplit(self.path)
        return parsed.path.lstrip("/"), parsed.query

    def record(self, path, query, body):
        with self.state.lock:
            self.state.log.append({"method": self.command, "path": path, "query": query,
                                   "headers": [[name, value] for name, value in self.headers.items()],
                                   "body": body.decode("utf-8", "replace")})

    # Requests -----------------------------------------------------------------------------------------------

    def do_POST(self):
        path, query = self.split_path()
        body = self.read_body()
        if path.startswith("_control/"):
            return self.control(path[len("_control/"):], body)
        self.record(path, query, body)
        if path not in JSON_ENDPOINTS:
            return self.send_json(404, {"status_code": 404, "return_code": 0, "exec_id": new_exec_id(),
                                        "message": "No such endpoint"})
        with self.state.lock:
            failure = self.state.take_failure(path)
            released = self.state.released
        if failure and failure.get("mode") == "hold":
            released.wait(failure.get("hold_ms", 120000) / 1000.0)
        elif failure and self.json_failure(failure):
            return
        try:
            request = json.loads(body.decode("utf-8"))
            if not isinstance(request, dict):
                raise ValueError("not an object")
        except ValueError:
            return self.send_json(400, {"status_code": 400, "return_code": 0, "exec_id": new_exec_id(),
                                        "message": "Body is not a JSON object"})
        if request.get("client_key") not in (APP_CLIENT_KEY, LIBRARY_CLIENT_KEY):
            return self.send_json(401, {"status_code": 401, "return_code": 1, "exec_id": new_exec_id(),
                                        "message": "Unknown client key"})
        handlers = {
            "status-check/v1.0": self.state.status_check,
            "v1.0/onboarding-sessions": self.state.onboarding,
            "pull-client/v1.1": self.state.pull,
            "v1.0/hrtf-info-update": self.state.hrtf_info_update,
            "qr-code-generator/v1.0": self.state.qr_code,
            "v1.0/resources": self.state.resources_reply,
        }
        with self.state.lock:
            reply = handlers[path](request)
        http_status = 200
        if failure:
            http_status = apply_codes(reply, failure)
        if failure and failure.get("mode") == "gzip":
            return self.send_gzip_json(http_status, reply)
        self.send_json(http_status, reply)

    def json_failure(self, failure):
        """Handles failures that replace the reply; True when the request is answered."""
        mode = failure.get("mode", "codes")
        if mode == "slow":
            time.sleep(failure.get("delay_ms", 1000) / 1000.0)
            return False
        if mode == "drop":
            self.drop()
            return True
        if mode == "malformed":
            self.send_bytes(failure.get("http_status", 200), "application/json", b'{"status_code": 200, "exec')
            return True
        if mode == "empty":
            self.send_bytes(failure.get("http_status", 200), "application/json", b"")
            return True
        if mode == "array":
            self.send_json(failure.get("http_status", 200), [{"status_code": 200}, 1])
            return True
        if mode == "body":
            self.send_json(failure.get("http_status", 200), failure.get("body"))
            return True
        return False

    def send_gzip_json(self, status, value):
        self.send_bytes(status, "application/json", gzip.compress(json.dumps(value).encode()),
                        extra_headers=[("Content-Encoding", "gzip")])

    def do_GET(self):
        path, query = self.split_path()
        if path.startswith("_control/"):
            return self.control(path[len("_control/"):], b"")
        self.record(path, query, b"")
        if path.startswith("_redirect/"):
            remaining, _, target = path[len("_redirect/"):].partition("/")
            location = f"/_redirect/{int(remaining) - 1}/{target}" if int(remaining) > 1 else "/" + target
            return self.send_bytes(302, "text/plain", b"", extra_headers=[("Location", location)])
        with self.state.lock:
            failure = self.state.take_failure(path)
            served = self.state.file_for(path)
            released = self.state.released
        if failure and failure.get("mode") == "hold":
            released.wait(failure.get("hold_ms", 120000) / 1000.0)
            failure = None
        if failure and failure.get("to_http") and getattr(self.server, "plain", False):
            failure = None  # the end of the redirect: the plain listener serves the file
        if failure and failure.get("mode") == "redirect" and failure.get("redirects", 1) > 0:
            count = failure.get("redirects", 1)
            location = f"/_redirect/{count - 1}/{path}" if count > 1 else "/" + path
            if failure.get("to_http"):
                location = self.state.plain_base.rstrip("/") + location
            return self.send_bytes(302, "text/plain", b"", extra_headers=[("Location", location)])
        if served is None:
            return self.send_bytes(404, "text/plain", b"not found\n")
        content_type, data = served
        if failure:
            return self.download_failure(failure, content_type, data)
        self.send_bytes(200, content_type, data)

    def download_failure(self, failure, content_type, data):
        mode = failure.get("mode")
        after = min(failure.get("after_bytes", len(data) // 2), len(data))
        if mode == "drop":
            return self.drop()
        if mode == "codes":
            return self.send_bytes(failure.get("http_status", 500), "text/plain", b"failure\n")
        if mode == "slow":
            time.sleep(failure.get("delay_ms", 1000) / 1000.0)
            return self.send_bytes(200, content_type, data)
        if mode == "no_length":
            return self.send_bytes(200, content_type, data, length=False)
        if mode == "oversize":
            return self.send_oversize(content_type, failure.get("bytes", 65 * 1024 * 1024),
                                      failure.get("announce", True))
        if mode == "short":
            self.send_bytes(200, content_type, data[:after], length=len(data))
            return self.drop()
        if mode in ("stall", "trickle"):
            self.send_response(200)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(data)))
            self.send_header("Connection", "close")
            self.end_headers()
            self.close_connection = True
            try:
                if mode == "stall":
                    self.wfile.write(data[:after])
                    self.wfile.flush()
                    time.sleep(failure.get("stall_ms", 30000) / 1000.0)
                else:
                    chunk = max(1, failure.get("chunk_bytes", 1024))
                    for start in range(0, len(data), chunk):
                        self.wfile.write(data[start:start + chunk])
                        self.wfile.flush()
                        time.sleep(failure.get("interval_ms", 50) / 1000.0)
            except OSError:
                pass
            return None
        return self.send_bytes(200, content_type, data)

    def send_oversize(self, content_type, size, announce):
        """`size` bytes of zeros, with or without their length announced, written a chunk at a time."""
        self.send_response(200)
        self.send_header("Content-Type", content_type)
        if announce:
            self.send_header("Content-Length", str(size))
        self.send_header("Connection", "close")
        self.end_headers()
        self.close_connection = True
        chunk = bytes(1024 * 1024)
        try:
            for start in range(0, size, len(chunk)):
                self.wfile.write(chunk[:min(len(chunk), size - start)])
            self.wfile.flush()
        except OSError:
            pass

    # Controls -----------------------------------------------------------------------------------------------

    def control(self, action, body):
        try:
            arguments = json.loads(body.decode("utf-8")) if body else {}
        except ValueError:
            return self.send_json(400, {"error": "control body is not JSON"})
        state = self.state
        with state.lock:
            if action == "log":
                return self.send_json(200, {"requests": list(state.log)})
            if action == "clear-log":
                state.log.clear()
            elif action == "fail":
                state.failures.append(arguments)
            elif action == "clear-failures":
                state.failures.clear()
            elif action == "release":
                state.released.set()
                state.released = threading.Event()
            elif action == "phone-finished":
                return self.send_json(200, state.phone_finished(arguments.get("name")))
            elif action == "set":
                state.software_update.update(arguments.get("software_update", {}))
                state.account.update(arguments.get("account", {}))
                state.resources.update(arguments.get("resources", {}))
                if "tessary_update_message" in arguments:
                    state.tessary_update_message = arguments["tessary_update_message"]
                if "in_app_messages" in arguments:
                    state.in_app_messages = arguments["in_app_messages"]
                if "installer" in arguments:
                    state.installer_kind = arguments["installer"]
                if "installer_program" in arguments:
                    state.installer_program = arguments["installer_program"] or None
                if "hrtf_source" in arguments:
                    state.hrtf_source = arguments["hrtf_source"]
                if "profiles" in arguments:
                    state.replace_profiles(arguments["profiles"])
            elif action == "state":
                return self.send_json(200, {"account": state.account, "profiles": state.profiles,
                                            "selection": state.selection_info(), "on_file": state.on_file,
                                            "sessions": state.sessions, "software_update": state.software_update,
                                            "plain_base_url": state.plain_base})
            else:
                return self.send_json(404, {"error": "unknown control " + action})
        self.send_json(200, {"ok": True})


def apply_codes(reply, failure):
    """Overrides codes of a normal reply as a "codes" failure rule says; returns the HTTP status."""
    if "status_code" in failure:
        if failure["status_code"] is None:
            reply.pop("status_code", None)
        else:
            reply["status_code"] = failure["status_code"]
    if "return_code" in failure:
        reply["return_code"] = failure["return_code"]
    if "exec_id" in failure:
        reply["exec_id"] = failure["exec_id"]
    part = failure.get("part")
    if part:
        if failure.get("part_missing"):
            reply.pop(part, None)
        else:
            section = reply.setdefault(part, {})
            if "part_status_code" in failure:
                section["status_code"] = failure["part_status_code"]
            if "part_return_code" in failure:
                section["return_code"] = failure["part_return_code"]
    return failure.get("http_status", 200)


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        # Clients that refuse the certificate or hang up mid-transfer are part of the tests, not faults here.
        pass


def watch_lifetime(exit_with_parent, max_seconds):
    """Ends the process when its starter is gone or its time is up, so a crashed test leaves nothing behind."""
    parent = os.getppid()
    started = time.monotonic()

    def watch():
        while True:
            time.sleep(0.5)
            if exit_with_parent and os.getppid() != parent:
                os._exit(0)
            if max_seconds > 0 and time.monotonic() - started > max_seconds:
                os._exit(0)

    if exit_with_parent or max_seconds > 0:
        threading.Thread(target=watch, daemon=True).start()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--state-dir", required=True, help="folder for the CA, keys and served files")
    parser.add_argument("--port", type=int, default=0, help="port on 127.0.0.1 (0: any free port)")
    parser.add_argument("--exit-with-parent", action="store_true",
                        help="stop when the process that started the service ends (tests)")
    parser.add_argument("--max-seconds", type=float, default=0, help="stop after this long (0: never)")
    options = parser.parse_args()
    watch_lifetime(options.exit_with_parent, options.max_seconds)

    folder = os.path.abspath(options.state_dir)
    os.makedirs(folder, exist_ok=True)
    make_certificates(folder)

    server = Server(("127.0.0.1", options.port), Handler)
    port = server.server_address[1]
    base = f"https://127.0.0.1:{port}/"
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(folder, "server.pem"), os.path.join(folder, "server.key"))
    server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)

    # The same service without TLS, on loopback only: where the in-app message's page is linked, and where
    # redirects that a test asks for end.
    plain = Server(("127.0.0.1", 0), Handler)
    plain.plain = True
    plain_base = f"http://127.0.0.1:{plain.server_address[1]}/"
    server.state = plain.state = ServiceState(base, plain_base, folder)
    threading.Thread(target=plain.serve_forever, kwargs={"poll_interval": 0.2}, daemon=True).start()

    print(json.dumps({"base_url": base, "port": port, "plain_base_url": plain_base,
                      "ca_file": os.path.join(folder, "ca.pem"),
                      "update_public_key_file": os.path.join(folder, "update-signing.pub.pem"),
                      "app_client_key": APP_CLIENT_KEY, "library_client_key": LIBRARY_CLIENT_KEY}), flush=True)
    try:
        server.serve_forever(poll_interval=0.2)
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
