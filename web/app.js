// The page: the list of programs, the terminal one of them runs in, and its
// source beside it. index.html?program=NAME opens that program at its
// prompt; &rows=N types N and Enter for the user, so that it draws at once;
// &embed=1 shows only the lesson, for a frame in another page (README.md).
import { Terminal } from './xterm/xterm.js';
import { Fetched } from './fetched.js';
import { Run, Workers } from './run.js';
import { Screen, columns, rows } from './screen.js';
import { StepMode } from './step_mode.js';
import { showInBox } from './step_panel.js';

// What the page's first bytes started (web/early.js).
const early = window.figuresEarly;

const element = (id) => document.getElementById(id);
const list = element('programs');
const nameHeading = element('program-name');
const statusLine = element('status');
const againButton = element('again');
const stopButton = element('stop');
const anotherButton = element('another');
const textSize = element('text-size');
const sourceHeading = element('source-name');
const source = element('source');
const panes = element('panes');
const frame = element('terminal-frame');
const inner = element('terminal');
const main = element('main');
const terminalPane = element('terminal-pane');
const tools = terminalPane.querySelector('.tools');
const printScreen = element('print-screen');
const embedCode = element('embed-code');
const embedDetails = element('embed');

const embedded = new URLSearchParams(location.search).get('embed') === '1';
document.documentElement.classList.toggle('embed', embedded);
// Where there may be no keyboard, nothing says to press a key (style.css's
// touch hint is shown on the same).
const touch = matchMedia('(max-width: 40rem), (hover: none) and (pointer: coarse)');
const editButton = element('edit');
const editorBox = element('editor');

// The program draws on 80x25, as on a console; what scrolls off the top
// is kept to scroll back to, as in a terminal window.
const terminal = new Terminal({
  cols: columns,
  rows,
  convertEol: false,
  screenReaderMode: true,
  scrollback: 5000,
  cursorBlink: false,
  // Faces with the box and block drawing glyphs of the code page 437 rows,
  // as the first screen has them (web/early.js).
  fontFamily: early.terminal.fontFamily,
  fontSize: Number(textSize.value),
  theme: { background: early.terminal.background, foreground: early.terminal.foreground },
});
await early.widgetStyle;
terminal.open(inner);
// The first screen the page drew (web/first_screen.js) stays over the
// terminal until the terminal shows what it showed.
early.screen?.handOver();
inner.querySelector('.xterm-accessibility-tree')?.setAttribute('aria-label', 'Terminal screen');
// Tab moves the focus on, as everywhere else in the page: the programs have
// no use for it, and a keyboard user must be able to leave the terminal.
terminal.attachCustomKeyEventHandler((event) => event.key !== 'Tab');
const screen = new Screen(terminal);
// The page's first bytes start the first run in their worker when the
// address names the program alone; else that worker is the first run's.
const workers = new Workers(early.running ? null : early.worker);

// The run the page's first bytes started, taken over by the page's first
// run if it is of that program alone; else it is ended, or its worker kept
// for the runs if it had not started.
let firstTaken = false;
function takeFirstRun(name, typed, step) {
  if (firstTaken) return null;
  firstTaken = true;
  const taken = early.take();
  if (!taken || (name === early.first.name && typed === '' && step === null)) return taken;
  if (taken.started) taken.worker.terminate();
  else workers.give(taken.worker);
  return null;
}

// The current run (null before the first).
let current = null;

// The lesson's layout (style.css). The list folds away once a program runs
// where the terminal and the column beside it need its room (and on a
// narrow window, where it comes first), until "Pick another" asks for it.
// The terminal's box is as wide as its 80 columns; where the window is
// narrower they are scaled down to the width there is, never rewrapped.
// The lesson is one screen high where the window is large enough: the
// panel, the source and the counters beside the terminal where they fit
// (`beside`, from 28 of the panel's ems), else under it, the terminal's
// rows that hold nothing yet folded away as far as the room under it asks.
const sideEms = 28;
const underEms = 17;
let listWidth = 0; // the list's column and its gap, as last seen
let picking = false; // the list asked for while a program runs
function layout() {
  const body = document.body;
  body.classList.toggle('running', current !== null);
  if (!body.classList.contains('folded') && window.innerWidth >= 60 * 16) {
    listWidth = main.clientWidth - panes.parentElement.offsetWidth;
  }
  const natural = inner.offsetWidth;
  const em = parseFloat(getComputedStyle(panes).fontSize);
  const gap = 16; // the panes' column gap, 1rem
  const wide = window.innerWidth >= 40 * 16;
  // As style.css has it: the list above the run below 60rem, beside it from there.
  const oneColumn = window.innerWidth < 60 * 16;
  const roomy = main.clientWidth - (listWidth || 11 * 16) >= natural + gap + sideEms * em;
  body.classList.toggle(
    'folded',
    embedded || (current !== null && !picking && (oneColumn || !roomy)),
  );
  const top = panes.getBoundingClientRect().top + window.scrollY;
  const height = Math.floor(window.innerHeight - top - 8);
  const lesson = wide && height >= 18 * em;
  const beside = lesson && panes.clientWidth >= natural + gap + sideEms * em;
  panes.classList.toggle('lesson', lesson);
  panes.classList.toggle('beside', beside);
  panes.classList.toggle('stacked', lesson && !beside);
  if (lesson) panes.style.setProperty('--lesson-height', `${height}px`);
  const scale = natural > 0 && !beside ? Math.min(1, panes.clientWidth / natural) : 1;
  inner.style.transform = scale < 1 ? `scale(${scale})` : '';
  const cell = (inner.offsetHeight * scale) / rows;
  let shown = rows;
  // Under the terminal too, the tools' hints are left to screen readers.
  const under = lesson && !beside && tools.offsetTop >= frame.offsetTop + frame.offsetHeight;
  panes.classList.toggle('tools-under', under);
  if (lesson && !beside && cell > 0) {
    const fit = Math.floor((height - (under ? tools.offsetHeight : 0) - underEms * em) / cell);
    shown = Math.min(rows, Math.max(usedRows(), fit, 1));
  }
  frame.style.width = `${natural * scale}px`;
  frame.style.height = `${shown * cell}px`;
  // The call's line kept in the source's box as the box changes.
  const line = source.querySelector('.line[aria-current]');
  if (line) showInBox(source, line);
  copyScreen();
  if (embedDetails.open) showEmbedCode();
}
// The screen's rows down to the last that holds text or the cursor (all of
// them once something has scrolled off the top).
function usedRows() {
  const buffer = terminal.buffer.active;
  if (buffer.baseY > 0) return rows;
  for (let y = rows - 1; y > buffer.cursorY; y--) {
    if (buffer.getLine(y)?.translateToString(true).trim()) return y + 1;
  }
  return buffer.cursorY + 1;
}
// Laid out again, once a frame, when the window, the terminal's own size
// (its font loaded, say) or what the screen holds changes.
let laying = 0;
function relayout() {
  if (!laying) {
    laying = requestAnimationFrame(() => {
      laying = 0;
      layout();
    });
  }
}
const resized = new ResizeObserver(relayout);
resized.observe(main);
resized.observe(inner);
// The call's line kept in the source's box when the box changes size (the
// trace table beside it grows, say), before the frame is painted.
new ResizeObserver(() => {
  const line = source.querySelector('.line[aria-current]');
  if (line) showInBox(source, line);
}).observe(source);
window.addEventListener('resize', relayout);
terminal.onWriteParsed(relayout);
// And now, before the first run's output reaches the terminal.
layout();

// Larger text for a projector: the terminal's font, the panel's and the
// source's, the 80 columns kept (scaled down again where they no longer fit).
textSize.addEventListener('change', () => {
  terminal.options.fontSize = Number(textSize.value);
  document.documentElement.style.setProperty('--text-scale', String(Number(textSize.value) / 15));
  relayout();
});

// A tap on the terminal while a figure is stepped brings up no keyboard:
// the steps are the panel's buttons there (before, the program may ask for
// its rows).
frame.addEventListener(
  'pointerdown',
  () => {
    const textarea = inner.querySelector('.xterm-helper-textarea');
    const stepping = current?.live && current.stepper?.trace.count > 0;
    if (stepping) textarea?.setAttribute('inputmode', 'none');
    else textarea?.removeAttribute('inputmode');
  },
  { capture: true },
);

// Printed, the screen is its rows as text (those that hold something),
// copied as it changes and before printing.
function copyScreen() {
  const buffer = terminal.buffer.active;
  const lines = [];
  for (let y = 0; y < rows; y++) {
    lines.push(buffer.getLine(buffer.viewportY + y)?.translateToString(true) ?? '');
  }
  while (lines.length > 0 && lines.at(-1) === '') lines.pop();
  printScreen.textContent = lines.join('\n');
}
window.addEventListener('beforeprint', copyScreen);

const programs = await early.programs;
const fetched = new Fetched();
if (early.first) fetched.keep(`module:${early.first.name}`, early.first.module);

// The compiled module of a program, fetched and compiled once; a fetch or
// a compile that failed is tried again at the next run.
const moduleOf = (name) =>
  fetched.get(`module:${name}`, () => early.compiledModule(`bin/${name}.wasm`));

// `page` is the current run's state for the tests and the benchmark, which
// call `run`.
let unknown = false; // the link named no program
const page = {
  get program() {
    return current?.name ?? null;
  },
  get state() {
    if (unknown) return 'unknown';
    if (!current) return 'idle';
    return current.live ? 'running' : current.state;
  },
  get status() {
    return current?.status ?? null;
  },
  // The run is an edit's (web/edit/editor.js).
  get edited() {
    return current?.edited ?? false;
  },
  // Ended long enough ago for Enter to run it again.
  get settled() {
    return current?.settled ?? false;
  },
  runs: 0, // how many were started
  // Called with every chunk a program writes (the benchmark records them).
  onOutput: null,
};

function say(text) {
  statusLine.textContent = text;
}

// The status line and the buttons, as the current run stands, and the step
// panel on the run's stepper.
function showRun(run) {
  stepMode.show(run);
  editor?.runChanged(run);
  const ended = !run.live;
  stopButton.disabled = ended;
  againButton.disabled = !ended;
  const note = run.note ? `${run.note} ` : '';
  const name = run.edited ? `your edit of ${run.name}` : run.name;
  const Name = name.replace(/^y/, 'Y');
  if (run.state === 'failed') {
    const why = run.edited ? editor.failure(run.error) : run.error.message;
    say(`${note}${Name} could not run: ${why}. Enter or “Run it again” tries again.`);
  } else if (ended) {
    say(
      `${note}${Name} ${run.ending}. To run it again, press Enter in the terminal or` +
        ' “Run it again”; “Pick another” goes back to the list.',
    );
  } else if (run.keyWait && run.stepper) {
    // The program has made its calls; the page may show an earlier one.
    say(
      `${note}${Name} has made its calls and waits for a key: at the last call, a key in` +
        ' the terminal but → and ← (which still step), or “Press a key: end the program”,' +
        ' ends it.',
    );
  } else if (run.stepper) {
    const step = run.stepper.mode === 'statements' ? 'statement' : 'call';
    const keys = touch.matches ? '' : ': → and ← in the terminal step too';
    say(`${note}Running ${name} one ${step} at a time${keys}.`);
  } else if (run.keyWait) {
    say(`${note}${Name} waits for a key: press a key in the terminal to end it.`);
  } else {
    say(`${note}Running ${name}.`);
  }
}

// A line of source as text, its string and character literals each in an
// element of their own that the style keeps from wrapping.
function tokens(line) {
  const parts = [];
  let at = 0;
  for (const match of line.matchAll(/\/\/.*$|"(?:[^"\\]|\\.)*"|'(?:[^'\\]|\\.)*'/g)) {
    if (match[0].startsWith('//')) break; // a comment: words, wrapped as words
    if (match.index > at) parts.push(line.slice(at, match.index));
    const literal = document.createElement('span');
    literal.className = 'literal';
    literal.textContent = match[0];
    parts.push(literal);
    at = match.index + match[0].length;
  }
  if (at < line.length) parts.push(line.slice(at));
  return parts;
}

// The whole source, one element a line (the numbers are the style's).
function showSource(name) {
  sourceHeading.textContent = `figures/${name}.cpp`;
  source.replaceChildren();
  const lines = (text) =>
    text
      .replace(/\n$/, '')
      .split('\n')
      .map((line, i) => {
        const span = document.createElement('span');
        span.className = 'line';
        span.dataset.line = String(i + 1);
        span.append(...tokens(line));
        // A wrapped line goes on under its own indent, a little further in.
        span.style.setProperty('--indent', `${line.length - line.trimStart().length}ch`);
        return span;
      });
  fetch(`figures/${name}.cpp`)
    .then((response) =>
      response.ok ? response.text() : Promise.reject(new Error(response.status)),
    )
    .then((text) => {
      if (page.program === name) source.replaceChildren(...lines(text));
    })
    .catch(() => {
      if (page.program === name) source.textContent = '(The source could not be loaded.)';
    });
}

function showProgram(entry) {
  if (editor?.open && editor.name !== entry.name) editor.close();
  editButton.hidden = entry.name === 'figures';
  early.showHeading(entry);
  for (const button of list.querySelectorAll('button')) {
    if (button.dataset.program === entry.name) {
      button.setAttribute('aria-current', 'true');
    } else {
      button.removeAttribute('aria-current');
    }
  }
  showSource(entry.name);
}

// The address bar: a link to the program, to its figure once the program
// has read a row count, and to the call shown once a stepped run pauses
// (the step of every statement: `steps` 'statements').
function linkQuery(name, rows = null, step = null, steps = 'calls') {
  const query = new URLSearchParams({ program: name });
  if (rows !== null) query.set('rows', String(rows));
  if (step !== null) query.set('step', String(step));
  if (step !== null && steps === 'statements') query.set('steps', steps);
  return query;
}
function link(name, rows = null, step = null, steps = 'calls') {
  const query = linkQuery(name, rows, step, steps);
  if (embedded) query.set('embed', '1');
  // An edit's link keeps the edit (web/edit/editor.js).
  const edit = editor?.name === name && location.hash.startsWith('#edit=') ? location.hash : '';
  history.replaceState(null, '', `?${query}${edit}`);
}

// The link to the call shown (to the figure where it is not stepped).
function shownLink(embed = false) {
  const stepper = current.stepper;
  const query = linkQuery(current.name, current.rows, stepper?.shown || null, stepper?.mode);
  if (embed) query.set('embed', '1');
  return new URL(`?${query}`, location.href).href;
}

// "Copy link" (the panel's): the link on the clipboard, the status saying so;
// where the page may not write to the clipboard, the older copy command, and
// failing that the link in the status, to copy by hand.
async function copyLink() {
  if (!current) return;
  const href = shownLink();
  const unit = current.stepper?.mode === 'statements' ? 'step' : 'call';
  const what = current.stepper?.shown ? `${unit} ${current.stepper.shown}` : current.name;
  try {
    await navigator.clipboard.writeText(href);
    say(`The link to ${what} is on the clipboard: ${href}`);
  } catch {
    const field = Object.assign(document.createElement('textarea'), { value: href });
    document.body.append(field);
    field.select();
    const copied = document.execCommand('copy');
    field.remove();
    say(
      copied ? `The link to ${what} is on the clipboard: ${href}` : `The link to ${what}: ${href}`,
    );
  }
}
element('stepper').addEventListener('copylink', () => copyLink());

// The snippet to put this program, at the call shown, into a course page.
function showEmbedCode() {
  if (!current) return;
  const title = current.stepper ? `${current.name}, one call at a time` : current.name;
  embedCode.value =
    `<iframe src="${shownLink(true).replaceAll('&', '&amp;')}" width="960" height="600"` +
    ` title="${title}"></iframe>`;
}
embedDetails.addEventListener('toggle', showEmbedCode);
embedCode.addEventListener('focus', () => {
  showEmbedCode();
  embedCode.select();
});

// The counters each line of a figure reports, fetched once; a fetch that
// failed is tried again at the next run.
const stepNamesOf = (name) =>
  fetched.get(`steps:${name}`, async () => {
    const file = `bin/${name}.steps.json`;
    const response = await fetch(file);
    if (!response.ok) throw new Error(`${file} could not be fetched (HTTP ${response.status})`);
    return response.json();
  });

// Step mode (web/step_mode.js): a run of a figure is stepped when the box
// is ticked or the link asks for a call (&step=K). Turned on or off, the
// program runs again, with the row count it read typed ahead again.
const stepMode = new StepMode({
  container: element('stepper'),
  counters: element('counters'),
  source,
  names: stepNamesOf,
  link,
  toggled: () => {
    if (!current) return;
    const rows = current.rows;
    link(current.name, rows);
    run(current.name, rows === null ? '' : `${rows}\r`, '', current.edit).catch(() => {});
  },
});
stepMode.activate(terminal);

// Runs a program afresh on a cleared terminal, in place of the current run;
// `typed` is pushed to its keyboard before it reads, as if typed ahead.
// Resolves with its exit status once the terminal has shown all it wrote
// (null if another run took its place first). `edit`, for an edit's run
// (web/edit/editor.js): its compiled module, run without stepping.
function run(name, typed = '', note = '', edit = null) {
  const entry = programs.find((p) => p.name === name);
  if (!entry) throw new Error(`no program named ${name}`);
  const changed = page.program !== name;
  current?.replace();
  const step = edit ? null : stepMode.runOf(name);
  const next = new Run({
    screen,
    workers,
    name,
    typed,
    note,
    module: edit ? async () => edit : () => moduleOf(name),
    onChange: showRun,
    onOutput: (bytes) => page.onOutput?.(bytes),
    onRowCount: (rows) => link(name, rows),
    step,
    taken: takeFirstRun(name, typed, step),
  });
  Object.assign(next, { edit, edited: edit !== null });
  current = next;
  picking = false;
  page.runs += 1;
  if (changed) showProgram(entry);
  showRun(next);
  layout();
  terminal.focus();
  // In a narrow window the list comes first: the terminal is brought into
  // view, once laid out (where it is in view already, nothing moves).
  requestAnimationFrame(() => {
    const box = frame.getBoundingClientRect();
    if (box.top < 0 || box.bottom > window.innerHeight) frame.scrollIntoView({ block: 'center' });
  });
  return next.start();
}

// Starts a program the user picked, and makes the address bar a link to it.
function pick(name) {
  if (editor?.open) editor.close();
  link(name);
  run(name).catch(() => {});
}

// The list, unfolded where it was folded away, its current program focused.
function focusList() {
  picking = true;
  layout();
  const chosen = list.querySelector('button[aria-current]') ?? list.querySelector('button');
  chosen.focus();
}

terminal.onData((data) => {
  if (!current || stepMode.takeKey(current, data)) return;
  if (current.take(data)) return;
  if (data === '\r' && current.settled) again();
  else if (data === '\x1b') focusList();
});
// The program run again: an edit's run, its edit.
function again() {
  if (current?.edited) run(current.name, '', '', current.edit).catch(() => {});
  else pick(page.program);
}
againButton.addEventListener('click', again);

// The editor (web/edit/), loaded on the first Edit: nothing of it, nor of
// the compiler it fetches, is asked for before. `text`: a link's edit,
// run at once.
let editor = null;
async function edit(text = null) {
  const name = page.program;
  if (name === null || name === 'figures') return;
  editButton.disabled = true;
  try {
    if (!editor) {
      const { Editor } = await import('./edit/editor.js');
      editor ??= new Editor({
        container: editorBox,
        source,
        terminal,
        screen,
        workers,
        moduleOf,
        run: (program, module) => {
          link(program, null);
          return run(program, '', '', module);
        },
        restore: pick,
        stepping: () => stepMode.on,
        link: (packed) => {
          const query = new URLSearchParams(location.search);
          history.replaceState(null, '', `?${query}#edit=${packed}`);
        },
      });
    }
    await editor.show(name, text);
    if (text !== null) await editor.runEdit();
  } finally {
    editButton.disabled = false;
  }
}
editButton.addEventListener('click', () => edit().catch((error) => say(error.message)));
stopButton.addEventListener('click', () => {
  current?.stop();
  terminal.focus();
});
anotherButton.addEventListener('click', focusList);

window.figuresTerminal = terminal;
// The stepper of the run shown, for the tests and the benchmark.
const steps = {
  get stepper() {
    return current?.stepper ?? null;
  },
};
window.figuresPage = Object.assign(page, { run, programs, steps, stepMode });
// The editor, once loaded, for the tests.
Object.defineProperty(page, 'editor', { get: () => editor });

// The link the page was opened with.
const query = new URLSearchParams(location.search);
const asked = query.get('program');
const entry = programs.find((p) => p.name === asked);
if (asked === null) {
  say('Pick a program from the list.');
} else if (!entry) {
  nameHeading.textContent = 'No such program';
  say(`The link's program “${asked}” is not one of these programs: pick one from the list.`);
  unknown = true;
} else {
  const rows = query.get('rows');
  const asksRows = rows !== null && entry.asksRows;
  // What of the link was not taken, and what was taken instead.
  const notes = [];
  if (rows !== null && !entry.asksRows) {
    notes.push(`${asked} asks for no row count, so the link's rows “${rows}” is not used.`);
  }
  // &step=K with the rows: the run stopped after step K; a step that is no
  // step number steps from the first. &steps=statements: a step a
  // statement (at step K, or the first).
  const step = query.get('step');
  const steps = query.get('steps') === 'statements' ? 'statements' : 'calls';
  const unit = steps === 'statements' ? 'step' : 'call';
  if (step !== null && asked === 'figures') {
    notes.push(`figures is not stepped, so the link's step “${step}” is not used.`);
  } else if (step !== null && /^[0-9]{1,9}$/.test(step) && Number(step) > 0) {
    stepMode.openAt(Number(step), steps);
  } else if (step !== null) {
    const why = /^[+-]?[0-9]+$/.test(step)
      ? `a ${unit} number (they count from 1)`
      : `a ${unit} number`;
    notes.push(`The link's step “${step}” is not ${why}; stepping from ${unit} 1.`);
    stepMode.openAt(1, steps);
  } else if (steps === 'statements' && asked !== 'figures') {
    stepMode.openAt(1, steps);
  }
  const rowsTaken = asksRows && /^[+-]?[0-9]{1,9}$/.test(rows);
  if (asksRows && !rowsTaken) {
    notes.push(`The link's rows “${rows}” is not a row count, so ${asked} asks for one.`);
  }
  run(asked, rowsTaken ? `${rows}\r` : '', notes.join(' ')).catch(() => {});
  // A link to an edit (web/edit/editor.js keeps it in the address).
  if (location.hash.startsWith('#edit=') && entry.name !== 'figures') {
    const packed = location.hash.slice('#edit='.length);
    import('./edit/editor.js')
      .then(({ unpacked }) => unpacked(packed))
      .then((text) => edit(text))
      .catch((error) => say(`The edit in the link could not be read: ${error.message}.`));
  }
}
// The list, filled in once the first run has started (its prompt comes
// first).
function fillList() {
  for (const entry of programs) {
    const item = document.createElement('li');
    const button = document.createElement('button');
    button.type = 'button';
    button.dataset.program = entry.name;
    const name = document.createElement('span');
    name.className = 'name';
    name.textContent = entry.name;
    const summary = document.createElement('span');
    summary.className = 'summary';
    summary.textContent = entry.summary;
    button.append(name, summary);
    button.addEventListener('click', () => pick(entry.name));
    item.append(button);
    list.append(item);
  }
  for (const button of list.querySelectorAll('button')) {
    if (button.dataset.program === page.program) button.setAttribute('aria-current', 'true');
  }
}

fillList();

// The first screen goes in the frame the terminal draws what it showed (the
// first run's output so far, which its start has handed to the terminal).
setTimeout(() => screen.settled().then(() => requestAnimationFrame(() => early.screen?.dispose())));
