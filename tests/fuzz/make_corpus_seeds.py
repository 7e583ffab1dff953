#!/usr/bin/env python3
"""Writes the hand-made inputs of tests/fuzz/corpus/: for each harness a few well-formed inputs that start the
fuzzing on the real formats, and the malformed inputs that once broke a parser (kept as regression cases).
Run it again after changing it; inputs that the fuzzing found are copied in by scripts/fuzz and kept as they are."""
import json
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def put(harness, name, data):
    folder = os.path.join(HERE, harness)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# ---- the framework's binary value-tree form (user-data plaintext) ----
def cint(value):
    magnitude = abs(value)
    body = b""
    while magnitude > 0:
        body += bytes([magnitude & 0xFF])
        magnitude >>= 8
    return bytes([len(body) | (0x80 if value < 0 else 0)]) + body


def text(s):
    return s.encode("utf-8") + b"\0"


def v_int(n):
    return cint(5) + b"\x01" + struct.pack("<i", n)


def v_int64(n):
    return cint(9) + b"\x06" + struct.pack("<q", n)


def v_double(d):
    return cint(9) + b"\x04" + struct.pack("<d", d)


def v_bool(b):
    return cint(1) + (b"\x02" if b else b"\x03")


def v_string(s):
    raw = s.encode("utf-8") if isinstance(s, str) else s
    return cint(len(raw) + 2) + b"\x05" + raw + b"\0"


def v_array(elements):
    body = cint(len(elements)) + b"".join(elements)
    return cint(len(body) + 1) + b"\x07" + body


def v_binary(raw):
    return cint(len(raw) + 1) + b"\x08" + raw


def tree(type_name, properties, children=()):
    out = text(type_name) + cint(len(properties))
    for name, value in properties:
        out += text(name) + value
    return out + cint(len(children)) + b"".join(children)


profiles = json.dumps([{"img_id": "img-1", "name": "Ann", "hrtf_id": "h1"}], indent=2)
put("user_data", "seed-typical-state", tree("root", [
    ("UILanguage", v_int(1)), ("OnboardSessionID", v_string("-1")), ("ViewState", v_int(3)),
    ("CURR_HPEQ_ID", v_int64(12)), ("Volume", v_double(0.5)), ("Visible", v_bool(True)),
    ("JSON_ProfileArray", v_string(profiles)), ("JSON_messageIDarray", v_string("-1"))]))
put("user_data", "seed-arrays-binary-and-a-child", tree("root", [
    ("List", v_array([v_int(1), v_string("two"), v_array([v_bool(False)])])), ("Blob", v_binary(b"\x00\x01\x02")),
    ("Nothing", cint(0)), ("Undefined", cint(1) + b"\x09")], [tree("child", [("a", v_int(1))])]))
# Counts and sizes that make the framework reserve gigabytes, grow an array past its limit or read billions of
# times past the end; this one is 31 bytes long.
huge_counts = text("root") + cint(0x7FFFFFFF) + text("a") + cint(0x7FFFFFF0) + b"\x07" + cint(0x7FFFFFFF) \
    + text("b") + cint(0x7FFFFFFF) + b"\x08"
assert len(huge_counts) == 31
put("user_data", "regression-31-bytes-huge-counts", huge_counts)
put("user_data", "regression-huge-binary-size", text("root") + cint(1) + text("b") + cint(0x7FFFFFFF) + b"\x08")
put("user_data", "regression-huge-child-count", text("root") + cint(0) + cint(0x7FFFFFFF))
put("user_data", "regression-huge-array-count", text("root") + cint(1) + text("a") + cint(6) + b"\x07"
    + cint(0x7FFFFFFF))
put("user_data", "regression-huge-string-size", text("root") + cint(1) + text("s") + cint(0x7FFFFFFF) + b"\x05ab")
put("user_data", "regression-most-negative-count", text("root") + b"\x84\x00\x00\x00\x80")
put("user_data", "regression-deep-arrays", text("root") + cint(1) + text("a") + (cint(100) + b"\x07" + cint(1)) * 5000)
put("user_data", "regression-deep-children", (text("t") + cint(0) + cint(1)) * 5000)
put("user_data", "regression-type-without-terminator", b"root")
put("user_data", "regression-overlong-utf8-name", text("root") + cint(1) + b"\xC0\xAF\0" + v_int(1) + cint(0))
put("user_data", "regression-truncated-utf8-string", tree("root", [("s", v_string(b"ab\xE2\x82"))]))
put("user_data", "regression-repeated-name-with-empty-binaries",
    tree("root", [("b", v_binary(b"")), ("b", v_binary(b""))]))
put("user_data", "regression-json-19-digits", tree("root", [("JSON_ProfileArray", v_string("[1234567890123456789]"))]))
put("user_data", "regression-json-deep", tree("root", [("JSON_messageIDarray", v_string("[" * 20000))]))
put("user_data", "seed-encoded-surrogates", tree("root", [
    ("name", v_string(b"Grin \xED\xA0\xBD\xED\xB8\x80 \xED\xA0\x80")),
    ("list", v_array([v_string(b"\xED\xBF\xBF")])),
    ("JSON_ProfileArray", v_string('[{"name": "Grin \\ud83d\\ude00"}, {"name": "\\udbff"}]'))]))
put("user_data", "regression-nan-where-json-text-belongs", tree("root", [("JSON_ProfileArray", v_double(float("nan")))]))
put("user_data", "regression-infinity-in-a-list", tree("root", [("list", v_array([v_double(float("-inf"))]))]))
# The encrypted-block harness seals its input and reads what it opens as a user-data file: the same plaintexts.
for seed in ("typical-state", "arrays-binary-and-a-child", "encoded-surrogates"):
    with open(os.path.join(HERE, "user_data", "seed-" + seed), "rb") as plaintext:
        put("encrypted_block", "plaintext-" + seed, plaintext.read())
put("encrypted_block", "regression-plaintext-nan-where-json-text-belongs",
    tree("root", [("JSON_ProfileArray", v_double(float("nan")))]))

# ---- service replies ----
status_check = {
    "status_code": 200, "return_code": 1, "exec_id": "abcd-1234-efgh-5678", "message": "ok", "timestamp": "1700000000",
    "tessary_update_info": {"status_code": 200, "return_code": 4, "message": ""},
    "software_update_info": {"status_code": 200, "return_code": 1, "download_url": "https://example.invalid/u.exe",
                             "latest_release_version": "2.3.0.8", "release_notes": "https://example.invalid/n.txt"},
    "user_hrtf_info": {"status_code": 200, "return_code": 1, "hrtf_allowed": 5, "hrtf_requested": 1,
                       "pull_allowed": 10, "pull_requested": 2,
                       "hrtf_on_file_info": {"hrtf_id": "h1", "image_info_index": 0, "img_id": "i1", "tessary_id": "t1"},
                       "hrtf_selection_info": {"hrtf_id": "h1", "image_info_index": 0, "img_id": "i1", "tessary_id": "t1"},
                       "profile_info": {"image_info": [{"img_id": "i1", "name": "Ann \u00e9\U0001F600"}]}},
    "resources_update_info": {"status_code": 200, "return_code": 1},
    "hrtf_submission_info": {"pending_submissions": [{"submission_time": "t"}],
                             "failed_submissions": [{"submission_time": "t", "failure_type": "x",
                                                     "failure_reason_code": "7", "message": "m"}]},
}
put("service_replies", "seed-status-check", json.dumps(status_check, indent=2))
put("service_replies", "seed-pull", json.dumps({"status_code": 200, "return_code": 1, "exec_id": "e",
    "hrtf_selection_info": {"img_id": "i", "tessary_id": "t", "urls_index": 0},
    "urls": [{"hrtf_id": "h", "hrtf_url": "https://example.invalid/h", "img_id": "i", "tessary_id": "t"}]}))
put("service_replies", "seed-onboarding", json.dumps({"status_code": 201, "return_code": "1", "exec_id": "e",
    "session_url_info": {"onboard_session_id": "s", "session_url": "u", "qr_image_url": "q"}}))
put("service_replies", "regression-19-digit-integer", '{"status_code": 1234567890123456789}')
put("service_replies", "regression-20-digit-integer-before-fraction", '{"status_code": 12345678901234567890.5}')
put("service_replies", "regression-exponent-beyond-int", '{"status_code": 1e99999999999}')
put("service_replies", "regression-minus-then-space", '{"status_code": - 1}')
put("service_replies", "regression-minus-then-wide-character", '{"status_code": -\U0010FFFF1234567890123}')
put("service_replies", "regression-codes-beyond-int", '{"status_code": 3000000000, "return_code": -3000000000}')
put("service_replies", "regression-code-huge-double", '{"status_code": 1e300, "return_code": -1.5e300}')
put("service_replies", "regression-code-texts-beyond-int",
    '{"status_code": "-2147483648", "return_code": "99999999999999999999", "user_hrtf_info": '
    '{"status_code": "-9223372036854775808", "hrtf_allowed": 1e19}}')
put("service_replies", "regression-deep-nesting", "[" * 100000)
put("service_replies", "regression-invalid-utf8-in-text", b'{"message": "\xC0\xAF\xE2\x82"}')
put("service_replies", "regression-truncated-utf8-at-end", b'{"message": "ok"}\xF0\x9F\x98')
put("service_replies", "seed-surrogate-escapes", json.dumps({"status_code": 200, "exec_id": "e",
    "user_hrtf_info": {"status_code": 200, "profile_info": {"image_info": [
        {"img_id": "i1", "name": "\U0001F3A7 Phones"}, {"img_id": "i2", "name": "Lone \ud800"},
        {"img_id": "i3", "name": "\ude00\ud83d"}]}}, "\U0001F600": "\udfff"}))

# ---- JSON from outside, as a reply and as a stored value ----
put("outside_json", "seed-escape-pair-and-lone-halves",
    json.dumps({"name": "Grin \U0001F600", "lone": "\ud800", "low": "\udfff", "reversed": "\ude00\ud83d",
                "\U0001F3A7": ["\\ud83d", 1, 2.5, None, True]}))
put("outside_json", "seed-stored-encoded-surrogates", b'["Grin \xED\xA0\xBD\xED\xB8\x80", "\xED\xA0\x80", 7]')
put("outside_json", "seed-single-quoted-escape", "['\\ud83d\\ude00', '\\ud83d']")
put("outside_json", "seed-bare-text", '"\\ud83d\\ude00\\ud800"')
put("outside_json", "seed-names-equal-once-repaired",
    '{"\\ud800": "one", "\\udc00": "two", "\\ud800": "three", "\\\\ud800": 4, "\\ud83d\\ude00": [\'\\udfff"\']}')

# ---- in-app messages ----
message = {"message_name": "n", "message_id": "m1", "segment_name": "s", "segment_id": "g", "message_rank": 2,
           "message_info": {"message_1": {"show": True, "border_color": "#FF112233", "background_color": "#445566",
                                          "CTA_1": {"CTA_text_en": "Go", "href": "https://example.invalid",
                                                    "CTA_text_color": "#fff", "webview": 1, "add_user_info": "true"},
                                          "Dismiss_1": {"Dismiss_text_en": "Later"},
                                          "header_1": {"text_en": "Save <code> now", "text_color": "#000000"},
                                          "promo_code": {"promo_code_color": "#ABCDEF"}},
                            "placeholders": {"discount_code": "SAVE10"}}}
second = json.loads(json.dumps(message))
second["message_id"], second["message_rank"] = "m2", 1
put("in_app_messages", "seed-two-messages", json.dumps(
    {"status_code": 200, "in_app_messages_fetch_info": {"status_code": 200, "return_code": 1,
                                                        "in_app_messages": [message, second]}}, indent=2))
rank_cases = json.loads(json.dumps(message))
rank_cases["message_info"]["message_1"]["show"] = "-2147483648"
put("in_app_messages", "regression-rank-and-flag-beyond-int",
    json.dumps([dict(message, message_rank=1e300), dict(message, message_rank="-2147483648"),
                dict(message, message_rank=-3e9), rank_cases]))

# ---- session file (the text after its signature) ----
session = {"key-1": {"session_url": "https://example.invalid/s", "current_hrtf_id": "h1", "current_img_id": "i1",
                     "current_hpeq_id": "12", "current_preset_eq_id": "3", "image_info_index": 0,
                     "profile_info_image_info": [{"img_id": "i1", "name": "Ann"}]},
           "key-2": {"session_url": "u2", "image_info_index": "1"}}
put("session_file", "seed-two-sessions", json.dumps(session, indent=2))
put("session_file", "regression-index-beyond-int",
    '{"k": {"image_info_index": 1e300, "current_hpeq_id": "-9223372036854775808"},'
    ' "l": {"image_info_index": "-2147483648", "current_preset_eq_id": "99999999999999999999"},'
    ' "m": {"image_info_index": 1234567890123456789}}')
put("session_file", "regression-invalid-utf8", b'{"k\xC0\xAF": {"session_url": "\xED\xBF"}}')
put("session_file", "regression-deep-nesting", '{"k": ' + "[" * 100000)
put("session_file", "seed-split-characters", json.dumps({"s\U0001F3A7": {"session_url": "u",
    "profile_info_image_info": [{"img_id": "i1", "name": "Grin \U0001F600"}, {"img_id": "i2", "name": "\udbff"}]}}))
put("session_file", "seed-encoded-surrogates",
    b'{"s\xED\xA0\xBC\xED\xBE\xA7": {"profile_info_image_info": [{"name": "\xED\xA0\xBD\xED\xB8\x80\xED\xA0\x80"}]}}')

# ---- links table ----
put("links_table", "seed-table", "ver,7\r\nhelp.link_id,help_link,help.link,https://example.invalid/help\r\n"
    "terms.link_id,terms_link,terms.link,https://example.invalid/terms\r\n"
    "video.link_id,watch_btn_link,video.link,https://example.invalid/v\r\n")
put("links_table", "regression-overlong-utf8", b"ver,\xC0\xAF\xE0\x80\xAF\nhelp.link_id,help_link,help.link,https://a\xC1\xBF\n")
put("links_table", "regression-truncated-utf8", b"ver,7\xE2\x82\nhelp.link_id,help_link,help.link,https://a.b/\xF0\x9F\x98")
put("links_table", "regression-stray-bytes", b"\x80\xBF\xF5\x80\x80\x80,\xFF\xFE,ver,1")

# ---- release notes ----
put("release_notes", "seed-notes", "Version: 2.3.0.8\r\nIssue Date: 1 May\r\nRelease Notes:\n- one\n- two \u25cf\n")
put("release_notes", "regression-invalid-utf8", b"Version: \xC0\xAF\nIssue Date: \xE2\x82\nRelease Notes:\n-\xF0\x9F\x98")
put("release_notes", "regression-utf16-with-bom",
    b"\xFF\xFE" + "Version: 1\nRelease Notes:\n- a\ud800".encode("utf-16-le", "surrogatepass"))

# ---- encrypted blocks ----
put("encrypted_block", "seed-empty", b"")
put("encrypted_block", "seed-28-bytes", bytes(range(28)))
put("encrypted_block", "seed-29-bytes", bytes(range(29)))
put("encrypted_block", "seed-64-bytes", bytes((i * 37) & 0xFF for i in range(64)))

# ---- WAV ----
def wav(channels, rate, samples, extensible=False, fact_size=4, data_size=None):
    data = struct.pack("<%dh" % len(samples), *samples)
    fmt_size = 40 if extensible else 16
    fmt = struct.pack("<HHIIHH", 0xFFFE if extensible else 1, channels, rate, rate * channels * 2, channels * 2, 16)
    if extensible:
        fmt += struct.pack("<H", 22) + b"\0" * 22
    chunks = b"fmt " + struct.pack("<I", fmt_size) + fmt
    if extensible:
        chunks += b"fact" + struct.pack("<I", fact_size) + b"\0" * min(fact_size, 4)
    chunks += b"data" + struct.pack("<I", len(data) if data_size is None else data_size) + data
    return b"RIFF" + struct.pack("<I", 4 + len(chunks)) + b"WAVE" + chunks


put("wav_reader", "seed-stereo-pcm", wav(2, 48000, [0, 1, -1, 32767, -32768, 5, 6, 7]))
put("wav_reader", "seed-extensible", wav(4, 44100, list(range(16)), extensible=True))
put("wav_reader", "regression-data-size-beyond-stream", wav(1, 48000, [1, 2], data_size=0xFFFFFFFE))
put("wav_reader", "regression-fact-size-beyond-stream", wav(1, 48000, [1, 2], extensible=True, fact_size=0xFFFFFFFF))
put("wav_reader", "regression-header-cut-short", wav(1, 48000, [1])[:30])


# ---- packets of the page engine's channel, each a 2-byte big-endian length and its bytes ----
def packets(*texts):
    return b"".join(struct.pack(">H", len(t)) + t for t in (t.encode("utf-8") for t in texts))


put("engine_channel", "seed-messages", packets("window 4194307", "loaded https://example.test/", "pong"))
put("engine_channel", "seed-joined-run", packets("long 28 loaded https", "more ://example.test/"))
put("engine_channel", "seed-broken-run", packets("long 40 loaded https", "failed network 2", "more tail"))
put("engine_channel", "seed-bad-length", packets("long 99999999999999999999 x", "long -1 x", "long 3", "more x"))


# ---- what a page and its user do, judged by the page engine's rules (kind, address length, address) ----
def steps(*items):
    data = b""
    for kind, address in items:
        address = address.encode("utf-8")
        data += bytes([kind, len(address)]) + address
    return data


put("page_rules", "seed-one-click-many-windows",
    steps((0, ""), (5, "https://example.test/a"), (5, "https://example.test/b"), (5, "mailto:offers@example.test")))
put("page_rules", "seed-clicked-attachment-repeated",
    steps((0, ""), (2, "https://example.test/report.txt"), (7, "https://example.test/report.txt"),
          (3, "https://example.test/report.txt"), (7, "https://example.test/report.txt")))
put("page_rules", "seed-application-then-script",
    steps((1, "https://example.test/"), (3, "https://example.test/"), (8, "https://example.test/"),
          (3, "https://example.test/"), (7, "https://example.test/")))
put("page_rules", "seed-click-redirected",
    steps((0, ""), (2, "https://example.test/go"), (4, "mailto:offers@example.test"), (4, "https://example.test/x.zip"),
          (7, "https://example.test/x.zip")))


# ---- personal HRTF files (SOFA on HDF5), written with the local service's writer ----
def personal_sofa_seeds():
    import sys
    import numpy
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "local-service"))
    import personal_sofa
    directions = personal_sofa.DECODER_DIRECTIONS_ORDER_3
    responses = numpy.random.default_rng(1).normal(0.0, 0.1, (len(directions), 2, 8))
    folder = os.path.join(HERE, "personal_hrtf")
    os.makedirs(folder, exist_ok=True)
    positions = personal_sofa.table_positions(directions)
    personal_sofa.write_sofa(os.path.join(folder, "seed-26-directions.sofa"), positions, responses, 48000.0,
                             numpy.array([[2.0, 3.0]]), "seed")
    personal_sofa.write_sofa(os.path.join(folder, "seed-one-receiver.sofa"), positions, responses[:, :1, :], 48000.0,
                             numpy.zeros((1, 1)), "seed")


personal_sofa_seeds()
put("personal_hrtf", "seed-not-hdf5", b"\x89HDF\r\n\x1a\n" + bytes(100))
