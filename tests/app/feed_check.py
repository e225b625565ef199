#!/usr/bin/env python3
"""Checks of the live feed's messages, for panel_mqtt.sh.

  feed_check.py validate SCHEMA MESSAGE...   each message (a file) against the JSON Schema: the
                                              subset of it the schema uses, checked here, and the
                                              jsonschema module's full check where it is installed
  feed_check.py compare MESSAGE EXPORT.csv    the message's entries are the export's rows
"""
import csv
import io
import json
import re
import sys


def check(value, schema, where, problems):
    types = schema.get("type")
    if types is not None:
        names = types if isinstance(types, list) else [types]
        kinds = {"object": dict, "array": list, "string": str, "boolean": bool, "null": type(None)}
        ok = False
        for name in names:
            if name == "integer":
                ok = ok or (isinstance(value, int) and not isinstance(value, bool))
            else:
                ok = ok or isinstance(value, kinds[name])
        if not ok:
            problems.append(f"{where}: {value!r} is not {names}")
            return
    if "enum" in schema and value not in schema["enum"]:
        problems.append(f"{where}: {value!r} not in {schema['enum']}")
    if isinstance(value, str) and "pattern" in schema and not re.search(schema["pattern"], value):
        problems.append(f"{where}: {value!r} does not match {schema['pattern']}")
    if isinstance(value, int) and not isinstance(value, bool):
        if "minimum" in schema and value < schema["minimum"]:
            problems.append(f"{where}: {value} below {schema['minimum']}")
        if "maximum" in schema and value > schema["maximum"]:
            problems.append(f"{where}: {value} above {schema['maximum']}")
    if isinstance(value, dict):
        properties = schema.get("properties", {})
        for key in schema.get("required", []):
            if key not in value:
                problems.append(f"{where}: {key} missing")
        for key, item in value.items():
            if key in properties:
                check(item, properties[key], f"{where}.{key}", problems)
            elif schema.get("additionalProperties") is False:
                problems.append(f"{where}: {key} is not in the schema")
    if isinstance(value, list) and "items" in schema:
        for k, item in enumerate(value):
            check(item, schema["items"], f"{where}[{k}]", problems)


def validate(schema_file, messages):
    schema = json.load(open(schema_file, encoding="utf-8"))
    try:
        import jsonschema
    except ImportError:
        jsonschema = None
    problems = []
    for name in messages:
        raw = open(name, "rb").read()
        message = json.loads(raw.decode("utf-8"))  # strict: the bytes must be UTF-8 and JSON
        check(message, schema, name, problems)
        if jsonschema is not None:
            for error in jsonschema.Draft202012Validator(schema).iter_errors(message):
                problems.append(f"{name}: jsonschema: {error.message}")
    for p in problems:
        print(p, file=sys.stderr)
    return 1 if problems else 0


def compare(message_file, export_file):
    message = json.load(open(message_file, encoding="utf-8"))
    text = open(export_file, encoding="utf-8-sig").read()
    rows = list(csv.reader(io.StringIO(text)))
    header, lines = rows[0], rows[1:]
    by_caption = {
        "Nummer": "number", "Number": "number", "Bezeichnung": "designation", "Designation": "designation",
        "Zeit": "duration", "Duration": "duration", "Zeit [s]": "seconds", "Duration [s]": "seconds",
        "Anzahl": "count", "Count": "count", "Zähler": "counter", "Counter": "counter",
        "MTBF [min]": "mtbf", "MPBF": "mpbf", "Markiert": "marked", "Marked": "marked",
    }
    entries = message["entries"]
    if len(entries) != len(lines):
        print(f"{len(entries)} entries in the message, {len(lines)} rows in the export", file=sys.stderr)
        return 1
    for k, (entry, line) in enumerate(zip(entries, lines)):
        for caption, cell in zip(header, line):
            key = by_caption.get(caption)
            if key is None:
                continue  # the days, which the message gives as seconds
            want = cell
            if key == "marked":
                want = cell == "x"
            elif key == "seconds":
                want = int(cell)
            got = entry.get(key)
            if key in ("mtbf", "mpbf") and got is None:
                got = ""
            if got != want:
                print(f"entry {k} {key}: {got!r} in the message, {want!r} in the export", file=sys.stderr)
                return 1
    return 0


if __name__ == "__main__":
    if len(sys.argv) >= 4 and sys.argv[1] == "validate":
        sys.exit(validate(sys.argv[2], sys.argv[3:]))
    if len(sys.argv) == 4 and sys.argv[1] == "compare":
        sys.exit(compare(sys.argv[2], sys.argv[3]))
    print(__doc__, file=sys.stderr)
    sys.exit(2)
