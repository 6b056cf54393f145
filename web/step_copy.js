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
  const statements = new Map(); // offset → { line, from, to (after its `;`), wrap, call }
  const tests = new Map(); // offset of the condition → { line, from, to, loop, body }
  const callStart = /^out\s*\.\s*printf\s*\(/;

  // Where the statement whose expression ends at `at` ends: after its `;`.
  const afterSemicolon = (at) => {
    const rest = decoder.decode(text.subarray(at, at + 4096));
    const found = /^(?:\s|\/\/[^\n]*\n|\/\*[\s\S]*?\*\/)*;/.exec(rest);
    return found ? at + encoder.encode(found[0]).length : null;
  };
  // An expression as a statement (one whose call binds temporaries to
  // references is in an ExprWithCleanups).
  const isExpression = (node) => /(Expr|Operator|ExprWithCleanups)$/.test(node.kind ?? '');
  // A statement of the figure's own lambda: a declaration with an initial
  // value or an expression, reported just after it; `wrap`: it is the
  // body of a for, while, do, if or else, not in a block.
  const statement = (node, wrap) => {
    const reported =
      node.kind === 'DeclStmt'
        ? (node.inner ?? []).some((decl) => decl.kind === 'VarDecl' && decl.init)
        : isExpression(node);
    if (!reported) return;
    const from = begin(node);
    if (statements.has(from)) return;
    const to = node.kind === 'DeclStmt' ? end(node) : afterSemicolon(end(node));
    if (to === null) return;
    // Its counters are those in scope at its last token (its `;` may be past
    // the end of a for whose body it is).
    const last = placed(node.range.end).offset;
    statements.set(from, { line: lineOf(from), from, to, last, wrap, call: false });
  };
  const test = (cond, loop, owner) => {
    if (!cond?.kind || !cond.range) return;
    const from = begin(cond);
    if (tests.has(from)) return;
    const to = end(cond);
    const written = decoder.decode(text.subarray(from, to)).replace(/\s+/g, ' ');
    const body = loop ? [lineOf(begin(owner)), lineOf(end(owner))] : null;
    tests.set(from, { line: lineOf(from), from, to, text: written, loop, body });
  };
  // The statements and tests of a statement of the figure's lambda.
  const steps = (node) => {
    const inner = node.inner ?? [];
    const body = (child) => child?.kind && statement(child, true);
    if (node.kind === 'CompoundStmt') {
      for (const child of inner) if (child.kind) statement(child, false);
    } else if (node.kind === 'ForStmt') {
      // The init and the increment are no steps: their effect shows at
      // the test after them. A condition that declares is left as it is.
      if (!inner[1]?.kind) test(inner[2], 'for', node);
      body(inner[4]);
    } else if (node.kind === 'WhileStmt') {
      if (!node.hasVar) test(inner[0], 'while', node);
      body(inner[node.hasVar ? 2 : 1]);
    } else if (node.kind === 'DoStmt') {
      body(inner[0]);
      test(inner[1], 'do', node);
    } else if (node.kind === 'IfStmt') {
      // An if constexpr's test is the compiler's: no step, and it must stay
      // a constant.
      const at = (node.hasInit ? 1 : 0) + (node.hasVar ? 1 : 0);
      if (!node.hasVar && !node.isConstexpr) test(inner[at], null, node);
      body(inner[at + 1]);
      if (node.hasElse) body(inner[at + 2]);
    }
  };

  // `lambdas`: how many lambdas of the figure's file hold the node; the
  // statements and tests are the outermost one's (a lambda in it may not
  // see `out`).
  const walk = (node, parent, grandparent, lambdas) => {
    if (node.kind === 'LambdaExpr') lambdas += 1;
    const inFigure = lambdas > 0;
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
    if (lambdas === 1 && node.range) steps(node);
    for (const child of node.inner ?? []) {
      if (child.kind && ours(child)) walk(child, node, parent, lambdas);
    }
  };
  for (const node of nodes) {
    if (node.kind && ours(node)) walk(node, null, null, 0);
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
  const namesOf = (seen) => [...seen].map(([name, char]) => [name, char ? 'char' : 'int']);
  const valuesOf = (seen) => [...seen.keys()].map((name) => `, ${name}`).join('');

  // The edits, each an insertion at `at` or a replacement of `at` to `to`;
  // at one place in the order of `rank`.
  const edits = [];
  const names = {};
  for (const call of [...calls.values()].sort((a, b) => a.from - b.from)) {
    const seen = inScope(call.from);
    const key = String(call.line);
    if (key in names && names[key].map(([name]) => name).join() !== [...seen.keys()].join()) {
      throw new StepCopyError(`${file}:${call.line}: two calls on one line see different counters`);
    }
    names[key] = namesOf(seen);
    edits.push({
      at: call.from,
      to: call.to,
      rank: 5,
      text: `::frame::platform::web::step(${call.line}, out${valuesOf(seen)})`,
    });
  }
  for (const one of statements.values()) {
    one.call = [...calls.values()].some((call) => one.from <= call.from && call.from < one.to);
  }

  // Each line's steps, in the order they stand on it: what the page says
  // of each, and its slot, which its report carries.
  const lines = new Map();
  const listed = [
    ...[...calls.values()].map((call) => ({ kind: 'call', ...call })),
    ...[...statements.values()].map((one) => ({ kind: 'statement', ...one })),
    ...[...tests.values()].map((one) => ({ kind: 'test', ...one })),
  ].sort((a, b) => a.from - b.from || (a.kind === 'statement' ? -1 : 1));
  for (const step of listed) {
    if (!lines.has(step.line)) lines.set(step.line, []);
    const onLine = lines.get(step.line);
    const slot = onLine.length;
    if (slot >= 64) throw new StepCopyError(`${file}:${step.line}: more than 64 steps on one line`);
    const at = step.kind === 'statement' ? step.last : step.from;
    const seen = inScope(at);
    const entry = { kind: step.kind, counters: namesOf(seen) };
    if (step.kind === 'statement' && step.call) entry.call = true;
    if (step.kind === 'test') {
      entry.test = step.text;
      if (step.loop) Object.assign(entry, { loop: step.loop, body: step.body });
      edits.push({
        at: step.from,
        to: step.from,
        rank: 1,
        text: `::frame::platform::web::test(${step.line}, ${slot}, out, (`,
      });
      edits.push({
        at: step.to,
        to: step.to,
        rank: 0,
        text: `)).values(${valuesOf(seen).slice(2)})`,
      });
    } else if (step.kind === 'statement') {
      if (step.wrap) {
        edits.push({ at: step.from, to: step.from, rank: 0, text: '{ ' });
      }
      edits.push({
        at: step.to,
        to: step.to,
        rank: 2,
        text: ` ::frame::platform::web::after(${step.line}, ${slot}, out${valuesOf(seen)});${step.wrap ? ' }' : ''}`,
      });
    }
    onLine.push(entry);
  }

  edits.sort((a, b) => a.at - b.at || a.rank - b.rank);
  const pieces = [];
  let done = 0;
  for (const edit of edits) {
    pieces.push(decoder.decode(text.subarray(done, edit.at)), edit.text);
    done = edit.to;
  }
  pieces.push(decoder.decode(text.subarray(done)));
  const copy = `#include "frame/platform/web/step.hpp"\n#line 1 "${file}"\n${pieces.join('')}`;
  const table = {};
  for (const [line, entries] of [...lines].sort((a, b) => a[0] - b[0])) {
    table[line] = { counters: names[line] ?? entries[0].counters, steps: entries };
  }
  return { copy, steps: table };
}
