#!/usr/bin/python3
# The page's step mode: a copy of a figure's source in which every console
# call of its loops (out.printf) first reports its line and the counters in
# scope there (frame/platform/web/step.hpp), and the names of those counters a line,
# as JSON for the page. The copy keeps every line where it was; only the
# `out` of each call becomes the report's call, which hands `out` back.
#
#   step_copy.py SOURCE COPY NAMES_JSON -- COMPILER_ARGS...
#
# Debian's python3-clang-14 (its own /usr/bin/python3). Its cursor kinds are
# older than the library: a kind it does not know is passed over.
import json
import sys

import clang.cindex as ci

integral = {
    ci.TypeKind.BOOL,
    ci.TypeKind.CHAR_S,
    ci.TypeKind.SCHAR,
    ci.TypeKind.UCHAR,
    ci.TypeKind.CHAR_U,
    ci.TypeKind.SHORT,
    ci.TypeKind.USHORT,
    ci.TypeKind.INT,
}
characters = {ci.TypeKind.CHAR_S, ci.TypeKind.SCHAR, ci.TypeKind.UCHAR, ci.TypeKind.CHAR_U}


def kind_of(cursor):
    try:
        return cursor.kind
    except ValueError:
        return None


def children(cursor, source):
    for child in cursor.get_children():
        if child.location.file is None or child.location.file.name == source:
            yield child


def main():
    source, copy, names_json = sys.argv[1:4]
    args = sys.argv[sys.argv.index("--") + 1 :] if "--" in sys.argv else []
    unit = ci.Index.create().parse(source, args=["-xc++", "-std=c++20", *args])
    errors = [d for d in unit.diagnostics if d.severity >= ci.Diagnostic.Error]
    if errors:
        sys.exit("\n".join(str(d) for d in errors))

    counters = []  # (name, character?, declared at, scope's start, scope's end)
    calls = []  # (line, offset of `out`, its end, offset of the call)

    def walk(cursor, parent, grandparent, in_figure):
        kind = kind_of(cursor)
        if kind == ci.CursorKind.LAMBDA_EXPR:
            in_figure = True
        if in_figure and kind in (ci.CursorKind.VAR_DECL, ci.CursorKind.PARM_DECL):
            canonical = cursor.type.get_canonical().kind
            if canonical in integral:
                # A for's own counter lives in the for; a block's in the block;
                # a parameter in the lambda.
                scope = grandparent if kind_of(parent) == ci.CursorKind.DECL_STMT else parent
                counters.append(
                    (
                        cursor.spelling,
                        canonical in characters,
                        cursor.location.offset,
                        scope.extent.start.offset,
                        scope.extent.end.offset,
                    )
                )
        if in_figure and kind == ci.CursorKind.CALL_EXPR:
            tokens = [t.spelling for t in cursor.get_tokens()][:4]
            member = next(children(cursor, source), None)
            base = next(children(member, source), None) if member is not None else None
            if tokens == ["out", ".", "printf", "("] and base is not None:
                calls.append(
                    (
                        cursor.location.line,
                        base.extent.start.offset,
                        base.extent.end.offset,
                        cursor.extent.start.offset,
                    )
                )
        for child in children(cursor, source):
            walk(child, cursor, parent, in_figure)

    walk(unit.cursor, None, None, False)

    text = open(source, encoding="utf-8").read().encode("utf-8")
    names = {}
    pieces = []
    done = 0
    for line, start, end, at in sorted(calls, key=lambda c: c[1]):
        seen = {}
        for name, is_char, declared, scope_start, scope_end in counters:
            if declared < at and scope_start <= at < scope_end:
                seen.pop(name, None)  # an inner one of the same name hides it
                seen[name] = is_char
        if str(line) in names and [n for n, _ in names[str(line)]] != list(seen):
            sys.exit(f"{source}:{line}: two calls on one line see different counters")
        names[str(line)] = [[name, "char" if is_char else "int"] for name, is_char in seen.items()]
        values = "".join(f", {name}" for name in seen)
        pieces.append(text[done:start])
        pieces.append(f"::frame::platform::web::step({line}, out{values})".encode())
        done = end
    pieces.append(text[done:])
    if not calls:
        sys.exit(f"{source}: no out.printf calls found")

    with open(copy, "wb") as out:
        out.write(b'#include "frame/platform/web/step.hpp"\n#line 1 "' + source.encode() + b'"\n')
        out.write(b"".join(pieces))
    with open(names_json, "w", encoding="utf-8") as out:
        json.dump(names, out, separators=(",", ":"))
        out.write("\n")


main()
