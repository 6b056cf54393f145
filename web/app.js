// The page: the list of programs, the terminal one of them runs in, and its
// source beside it. index.html?program=NAME opens that program at its
// prompt; &rows=N types N and Enter for the user, so that it draws at once.
import { Terminal } from './xterm/xterm.js';
import { Fetched } from './fetched.js';
import { Run, Workers } from './run.js';
import { Screen, columns, rows } from './screen.js';
import { StepMode } from './step_mode.js';

// What the page's first bytes started (web/early.js).
const early = window.figuresEarly;

const element = (id) => document.getElementById(id);
const list = element('programs');
const nameHeading = element('program-name');
const summaryLine = element('program-summary');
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
  // Faces with the box and block drawing glyphs of the code page 437 rows.
  fontFamily:
    '"DejaVu Sans Mono", "Cascadia Mono", Consolas, Menlo, "Liberation Mono", "Noto Sans Mono", monospace',
  fontSize: Number(textSize.value),
  theme: { background: '#000000', foreground: '#c0c0c0' },
});
terminal.open(inner);
inner.querySelector('.xterm-accessibility-tree')?.setAttribute('aria-label', 'Terminal screen');
// Tab moves the focus on, as everywhere else in the page: the programs have
// no use for it, and a keyboard user must be able to leave the terminal.
terminal.attachCustomKeyEventHandler((event) => event.key !== 'Tab');
const screen = new Screen(terminal);
const workers = new Workers(early.worker);

// The terminal's box is as wide as its 80 columns; where the window is
// narrower they are scaled down to the width there is, never rewrapped.
function fitTerminal() {
  const natural = inner.offsetWidth;
  const scale = natural > 0 ? Math.min(1, panes.clientWidth / natural) : 1;
  inner.style.transform = scale < 1 ? `scale(${scale})` : '';
  frame.style.width = `${natural * scale}px`;
  frame.style.height = `${inner.offsetHeight * scale}px`;
}
// Measured again when the window or the terminal's own size changes (its
// font loaded, say), not at every paint.
const resized = new ResizeObserver(fitTerminal);
resized.observe(panes);
resized.observe(inner);

// Larger text for a projector: the terminal's font and the source's, the
// 80 columns kept (scaled down again where they no longer fit).
textSize.addEventListener('change', () => {
  terminal.options.fontSize = Number(textSize.value);
  document.documentElement.style.setProperty('--source-scale', String(Number(textSize.value) / 15));
});

const programs = await early.programs;
const fetched = new Fetched();
if (early.first) fetched.keep(`module:${early.first.name}`, early.first.module);

// The compiled module of a program, fetched and compiled once; a fetch or
// a compile that failed is tried again at the next run.
const moduleOf = (name) =>
  fetched.get(`module:${name}`, () => early.compiledModule(`bin/${name}.wasm`));

// The current run (null before the first); `page` is its state for the
// tests and the benchmark, which call `run`.
let current = null;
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
    const how = run.status === 0 ? '' : ` with status ${run.status}`;
    say(
      `${note}${Name} has ended${how}. To run it again, press Enter in the terminal or` +
        ' “Run it again”; “Pick another” goes back to the list.',
    );
  } else if (run.keyWait) {
    say(`${note}${Name} waits for a key: press a key in the terminal to end it.`);
  } else if (run.stepper) {
    say(`${note}Running ${name} one call at a time: → and ← in the terminal step too.`);
  } else {
    say(`${note}Running ${name}.`);
  }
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
        span.textContent = line;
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
  nameHeading.textContent = entry.name;
  summaryLine.textContent =
    entry.name === 'figures' ? `${entry.summary}.` : `Draws ${entry.summary}.`;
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
// has read a row count, and to the call shown once a stepped run pauses.
function link(name, rows = null, step = null) {
  const query = new URLSearchParams({ program: name });
  if (rows !== null) query.set('rows', String(rows));
  if (step !== null) query.set('step', String(step));
  // An edit's link keeps the edit (web/edit/editor.js).
  const edit = editor?.name === name && location.hash.startsWith('#edit=') ? location.hash : '';
  history.replaceState(null, '', `?${query}${edit}`);
}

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
    step: edit ? null : stepMode.runOf(name),
  });
  Object.assign(next, { edit, edited: edit !== null });
  current = next;
  page.runs += 1;
  if (changed) showProgram(entry);
  showRun(next);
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

function focusList() {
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
  say(`There is no program named “${asked}”. Pick one from the list.`);
  unknown = true;
} else {
  const rows = query.get('rows');
  const asksRows = rows !== null && entry.asksRows;
  // &step=K with the rows: the run stopped after call K.
  const step = query.get('step');
  if (step !== null && /^[0-9]{1,9}$/.test(step) && Number(step) > 0) {
    stepMode.openAt(Number(step));
  }
  if (asksRows && /^[+-]?[0-9]{1,9}$/.test(rows)) {
    run(asked, `${rows}\r`).catch(() => {});
  } else {
    const note = asksRows ? `“${rows}” is not a row count, so ${asked} asks for one.` : '';
    run(asked, '', note).catch(() => {});
  }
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
