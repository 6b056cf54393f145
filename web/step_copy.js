// The page's step mode: a copy of a figure's source in which every console
// call of its loops (out.printf) first reports its line and the counters in
// scope there (frame/platform/web/step.hpp), and the names of those counters
// a line, for the page. The copy keeps every line where it was; only the
// `out` of each call becomes the report's call, which hands `out` back.
//
// It reads the figure from clang's own JSON dump of its main
// (`-Xclang -ast-dump=json -Xclang -ast-dump-filter=main -fsyntax-only`),
// so that the site's build (tools/step_copy.mjs) and the page can both make
// it. Pure: text in, text out.

// The whole-number types a counter may have, and those of them shown as
// characters (after their const and volatile are taken off).
const integral = new Set([
  'bool',
  'char',
  'signed char',
  'unsigned char',
  'short',
  'unsigned short',
  'int',
]);
const characters = new Set(['char', 'signed char', 'unsigned char']);

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// A refusal: the figure cannot be stepped, and why.
export class StepCopyError extends Error {}

// The top-level declarations of a dump: clang writes one JSON object after
// another.
export function parseDump(dump) {
  const nodes = [];
  for (const part of dump.split(/^}$/m)) {
    if (part.trim() !== '') nodes.push(JSON.parse(`${part}}`));
  }
  // A location names its file and line only where they change from the
  // location written before it: each is given both again, in the order
  // they were written (the spelling before the expansion of a macro's).
  const last = { file: undefined, line: undefined };
  const replay = (value) => {
    if (Array.isArray(value)) {
      for (const item of value) replay(item);
    } else if (value !== null && typeof value === 'object') {
      if ('offset' in value) {
        if ('file' in value) last.file = value.file;
        else value.file = last.file;
        if ('line' in value) last.line = value.line;
        else value.line = last.line;
        return; // its includedFrom names a file that is no location's
      }
      for (const key of Object.keys(value)) replay(value[key]);
    }
  };
  replay(nodes);
  return nodes;
}

// Where a location is in the file read: a macro's, where it was expanded.
const placed = (location) => location?.expansionLoc ?? location;

// The type's name as a counter's, without const or volatile.
function bareType(type) {
  const name = type?.desugaredQualType ?? type?.qualType ?? '';
  return name.replace(/\b(const|volatile)\s+/g, '').trim();
}

// The copy of `source` (the figure's text, its file as clang was given it:
// `file`) from `dump`, clang's JSON dump of it: { copy, steps }, the
// copy's text and the counters' names of each reported line. Throws a
// StepCopyError for a figure it cannot step.
export function stepCopy(source, dump, file) {
  const text = encoder.encode(source);
  const nodes = parseDump(dump);

  // Line of each byte offset, counted from 1.
  const lineStarts = [0];
  for (let at = text.indexOf(10); at >= 0; at = text.indexOf(10, at + 1)) lineStarts.push(at + 1);
  const lineOf = (offset) => {
    let low = 0;
    let high = lineStarts.length - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (lineStarts[middle] <= offset) low = middle;
      else high = middle - 1;
    }
    return low + 1;
  };
  const ours = (node) => {
    const at = placed(node.loc) ?? placed(node.range?.begin);
    return at?.file === undefined || at.file === file;
  };
  const begin = (node) => placed(node.range.begin).offset;
  const end = (node) => {
    const last = placed(node.range.end);
    return last.offset + last.tokLen;
  };

  // By offset: a generic lambda's body is dumped for its template and again
  // for each of its instantiations.
  const counters = new Map(); // offset → { name, char, declared, from, to }
  const calls = new Map(); // offset of the call → { line, from, to }
  const callStart = /^out\s*\.\s*printf\s*\(/;

  const walk = (node, parent, grandparent, inFigure) => {
    if (node.kind === 'LambdaExpr') inFigure = true;
    if (inFigure && (node.kind === 'VarDecl' || node.kind === 'ParmVarDecl') && node.name) {
      const type = bareType(node.type);
      // A for's own counter lives in the for; a block's in the block; a
      // parameter in the lambda.
      const scope = parent.kind === 'DeclStmt' ? grandparent : parent;
      const declared = placed(node.loc).offset;
      if (integral.has(type) && scope?.range) {
        counters.set(declared, {
          name: node.name,
          char: characters.has(type),
          declared,
          from: begin(scope),
          to: end(scope),
        });
      }
    }
    if (inFigure && (node.kind === 'CallExpr' || node.kind === 'CXXMemberCallExpr')) {
      const at = begin(node);
      const head = decoder.decode(text.subarray(at, at + 64));
      if (callStart.test(head) && !calls.has(at)) {
        calls.set(at, { line: lineOf(at), from: at, to: at + 3 });
      }
    }
    for (const child of node.inner ?? []) {
      if (child.kind && ours(child)) walk(child, node, parent, inFigure);
    }
  };
  for (const node of nodes) {
    if (node.kind && ours(node)) walk(node, null, null, false);
  }
  if (calls.size === 0) throw new StepCopyError(`${file}: no out.printf calls found`);

  const declaredInOrder = [...counters.values()].sort((a, b) => a.declared - b.declared);
  // The counters in scope at byte `at`, in the order they are declared (an
  // inner one of a name hides an outer one).
  const inScope = (at) => {
    const seen = new Map();
    for (const counter of declaredInOrder) {
      if (counter.declared < at && counter.from <= at && at < counter.to) {
        seen.delete(counter.name);
        seen.set(counter.name, counter.char);
      }
    }
    return seen;
  };

  const steps = {};
  const pieces = [];
  let done = 0;
  for (const call of [...calls.values()].sort((a, b) => a.from - b.from)) {
    const seen = inScope(call.from);
    const names = [...seen].map(([name, char]) => [name, char ? 'char' : 'int']);
    const key = String(call.line);
    if (key in steps && steps[key].map(([name]) => name).join() !== [...seen.keys()].join()) {
      throw new StepCopyError(`${file}:${call.line}: two calls on one line see different counters`);
    }
    steps[key] = names;
    const values = [...seen.keys()].map((name) => `, ${name}`).join('');
    pieces.push(decoder.decode(text.subarray(done, call.from)));
    pieces.push(`::frame::platform::web::step(${call.line}, out${values})`);
    done = call.to;
  }
  pieces.push(decoder.decode(text.subarray(done)));
  const copy = `#include "frame/platform/web/step.hpp"\n#line 1 "${file}"\n${pieces.join('')}`;
  return { copy, steps };
}
