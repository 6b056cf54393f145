// The page: the list of programs, the terminal one of them runs in, and its
// source beside it. index.html?program=NAME opens that program at its
// prompt; &rows=N types N and Enter for the user, so that it draws at once.
import { Terminal } from './xterm/xterm.js';
import { Keyboard, runProgram } from './runtime.js';
import { Stepper } from './stepper.js';
import { StepPanel } from './step_panel.js';

const element = (id) => document.getElementById(id);
const list = element('programs');
const nameHeading = element('program-name');
const summaryLine = element('program-summary');
const statusLine = element('status');
const againButton = element('again');
const stopButton = element('stop');
const anotherButton = element('another');
const sourceHeading = element('source-name');
const source = element('source');
const frame = element('terminal-frame');

const terminal = new Terminal({
  cols: 80,
  rows: 25,
  convertEol: false,
  screenReaderMode: true,
  scrollback: 0,
  cursorBlink: false,
  // Faces with the box and block drawing glyphs of the code page 437 rows.
  fontFamily:
    '"DejaVu Sans Mono", "Cascadia Mono", Consolas, Menlo, "Liberation Mono", "Noto Sans Mono", monospace',
  fontSize: 15,
  theme: { background: '#000000', foreground: '#c0c0c0' },
});
terminal.open(element('terminal'));
// Tab moves the focus on, as everywhere else in the page: the programs have
// no use for it, and a keyboard user must be able to leave the terminal.
terminal.attachCustomKeyEventHandler((event) => event.key !== 'Tab');

// The screen keeps its 80 columns however narrow the window: scaled down to
// the width there is, never rewrapped.
function fitTerminal() {
  const screen = frame.querySelector('.xterm-screen');
  if (!screen) return;
  const natural = screen.offsetWidth;
  const scale = natural > 0 ? Math.min(1, frame.clientWidth / natural) : 1;
  const inner = element('terminal');
  inner.style.transform = scale < 1 ? `scale(${scale})` : '';
  frame.style.height = `${inner.offsetHeight * scale}px`;
}
// Measured again when the window or the terminal's own size changes (its
// font loaded, say), not at every paint.
const resized = new ResizeObserver(fitTerminal);
resized.observe(frame);
resized.observe(frame.querySelector('.xterm-screen'));

const programs = await (await fetch('programs.json')).json();
const modules = new Map();

// The compiled module of a program, fetched and compiled once.
function moduleOf(name) {
  if (!modules.has(name)) {
    modules.set(
      name,
      fetch(`bin/${name}.wasm`).then(async (response) => {
        if (!response.ok) throw new Error(`bin/${name}.wasm: ${response.status}`);
        return WebAssembly.compile(await response.arrayBuffer());
      }),
    );
  }
  return modules.get(name);
}

// The state of the page, for the user and for the tests: which program,
// whether it runs, and its exit status once it has ended.
const page = {
  program: null,
  state: 'idle', // idle, running, ended, failed
  status: null,
  runs: 0, // the number of the current run
  // Called with every chunk a program writes (the benchmark records them).
  onOutput: null,
};
let keyboard = null;
let stop = () => {}; // ends the current run

// What the program writes, on its way to the terminal. A program writes a
// line at a time, as on a terminal, and runs until it waits for a key; the
// terminal takes far longer over thousands of small writes than over the
// same bytes in a few large ones (it paints between them), so the writes
// are gathered into pieces of up to 16 MiB, handed over once the program
// yields. The terminal refuses to hold more than 50 MB it has not shown
// yet, so at most two pieces are in its hands at a time and the rest wait
// here; while more than `high` bytes wait, write() returns a promise that
// settles once they are down again, for a runtime that can stop the
// program meanwhile.
const pieceSize = 16 << 20;
const high = 64 << 20;

function newOutput() {
  return { gathered: [], size: 0, due: false, pieces: [], waiting: 0, inTerminal: 0, calls: [] };
}
let output = newOutput();

function gather(out) {
  out.due = false;
  if (out.size === 0) return;
  const piece = new Uint8Array(out.size);
  let at = 0;
  for (const chunk of out.gathered) {
    piece.set(chunk, at);
    at += chunk.length;
  }
  out.gathered = [];
  out.size = 0;
  out.pieces.push(piece);
  pump(out);
}

// Hands pieces to the terminal, two at most in its hands; calls those
// waiting once the bytes are low enough (or all shown, for `drained`).
function pump(out) {
  while (out.inTerminal < 2 && out.pieces.length > 0 && out === output) {
    const piece = out.pieces.shift();
    out.inTerminal += 1;
    terminal.write(piece, () => {
      out.inTerminal -= 1;
      out.waiting -= piece.length;
      pump(out);
    });
  }
  // A run that another took the place of waits for nothing more.
  const calls = out.calls;
  out.calls = [];
  for (const call of calls) {
    if (out === output && !call.ready(out)) out.calls.push(call);
    else call.done();
  }
}

function show(out, bytes) {
  out.gathered.push(bytes);
  out.size += bytes.length;
  out.waiting += bytes.length;
  if (out.size >= pieceSize) {
    gather(out);
  } else if (!out.due) {
    out.due = true;
    queueMicrotask(() => gather(out));
  }
  if (out.waiting <= high) return undefined;
  return new Promise((done) => out.calls.push({ ready: (o) => o.waiting <= high / 2, done }));
}

// Settles once the terminal has shown everything written so far.
function drained(out) {
  gather(out);
  return new Promise((done) => {
    out.calls.push({ ready: (o) => o.waiting === 0, done });
    pump(out);
  });
}

function say(text) {
  statusLine.textContent = text;
}

function showProgram(entry) {
  nameHeading.textContent = entry.name;
  summaryLine.textContent = entry.name === 'figures' ? `${entry.summary}.` : `Draws ${entry.summary}.`;
  for (const button of list.querySelectorAll('button')) {
    if (button.dataset.program === entry.name) {
      button.setAttribute('aria-current', 'true');
    } else {
      button.removeAttribute('aria-current');
    }
  }
  sourceHeading.textContent = `figures/${entry.name}.cpp`;
  source.textContent = '';
  fetch(`figures/${entry.name}.cpp`)
    .then((response) => (response.ok ? response.text() : Promise.reject(new Error(response.status))))
    .then((text) => {
      if (page.program !== entry.name) return;
      // One element a line, numbered from 1 (the numbers are the style's).
      source.replaceChildren(
        ...text.replace(/\n$/, '').split('\n').map((line, i) => {
          const node = document.createElement('span');
          node.className = 'line';
          node.dataset.line = String(i + 1);
          node.textContent = `${line}\n`;
          return node;
        }),
      );
    })
    .catch(() => {
      if (page.program === entry.name) source.textContent = '(The source could not be loaded.)';
    });
}

// Step mode (stepper.js, step_panel.js): a run of a figure is stepped
// when the box is ticked or the link asks for a call (&step=K).
const steps = { names: new Map(), stepper: null, target: 1, typed: '' };
const stepPanel = new StepPanel({
  container: element('stepper'),
  counters: element('counters'),
  source,
  terminal,
  // Turned on or off: the program runs again, with the answer it was given
  // typed ahead again.
  toggled: () => {
    if (page.program) pick(page.program, steps.typed);
  },
});

// The counters each line of a figure reports, fetched once.
function stepNamesOf(name) {
  if (!steps.names.has(name)) {
    steps.names.set(
      name,
      fetch(`bin/${name}.steps.json`).then((response) => {
        if (!response.ok) throw new Error(`bin/${name}.steps.json: ${response.status}`);
        return response.json();
      }),
    );
  }
  return steps.names.get(name);
}

// The stepper of a run of `name` in step mode, or null.
async function stepperFor(name, out) {
  const entry = programs.find((p) => p.name === name);
  if (!stepPanel.mode.checked || entry.name === 'figures') return null;
  const target = steps.target;
  steps.target = 1;
  return new Stepper({
    terminal,
    names: await stepNamesOf(name),
    target,
    settled: () => drained(out),
    changed: (stepper) => {
      if (stepper !== steps.stepper) return;
      stepPanel.shown(stepper);
      // The address bar a link to the call shown: set once the steps pause
      // (a browser refuses a flood of changes while Play runs).
      clearTimeout(steps.linkTimer);
      steps.linkTimer = setTimeout(() => {
        if (stepper !== steps.stepper) return;
        const query = new URLSearchParams(location.search);
        query.set('step', String(stepper.shown));
        history.replaceState(null, '', `?${query}`);
      }, 150);
    },
  });
}

// Runs a program afresh on a cleared terminal; `typed` is pushed to its
// keyboard before it reads, as if typed ahead. Resolves with its exit
// status once the terminal has shown all it wrote (null if another run took
// its place first).
async function run(name, typed = '') {
  const entry = programs.find((p) => p.name === name);
  if (!entry) throw new Error(`no program named ${name}`);
  const runNumber = ++page.runs;
  steps.typed = typed;
  // A stepped run held at a call would wait for ever: it ends here.
  if (steps.stepper) stop();
  if (page.program !== name) {
    page.program = name;
    showProgram(entry);
  }
  page.state = 'running';
  page.status = null;
  againButton.disabled = true;
  // The last run's pieces still in the terminal's hands go first: its
  // writes are in order, so an empty one's callback comes after them.
  keyboard = null;
  const out = newOutput();
  output = out;
  await new Promise((done) => terminal.write('', done));
  if (runNumber !== page.runs) return null;
  terminal.reset();
  const own = new Keyboard();
  keyboard = own;
  // Stop ends the run as the interrupt key does on a terminal: the runtime
  // ends the program (status 130) and the screen keeps what it drew.
  const stopper = new AbortController();
  stop = () => stopper.abort();
  stopButton.disabled = false;
  if (typed) own.push(typed);
  say(`Running ${name}.`);
  terminal.focus();
  // In a narrow window the list comes first: the terminal is brought into
  // view, once laid out (where it is in view already, nothing moves).
  requestAnimationFrame(() => {
    const box = frame.getBoundingClientRect();
    if (box.top < 0 || box.bottom > window.innerHeight) frame.scrollIntoView({ block: 'center' });
  });
  let status;
  let stepper = null;
  try {
    stepper = await stepperFor(name, out);
    steps.stepper = stepper;
    stepPanel.attach(stepper);
    if (stepper) say(`Running ${name} one call at a time: → and ← in the terminal step too.`);
    status = await runProgram({
      module: await moduleOf(name),
      args: [name],
      keyboard: own,
      signal: stopper.signal,
      step: stepper ?? undefined,
      write: (bytes) => {
        if (runNumber !== page.runs) return undefined;
        if (page.onOutput) page.onOutput(bytes);
        if (stepper?.record(bytes)) return undefined; // the stepper shows it
        return show(out, bytes);
      },
    });
  } catch (error) {
    stepper?.stop();
    if (runNumber !== page.runs) return null;
    await drained(out);
    stopButton.disabled = true;
    page.state = 'failed';
    againButton.disabled = false;
    say(`${name} could not run: ${error.message}`);
    throw error;
  }
  stepper?.stop();
  await drained(out);
  if (runNumber !== page.runs) return null;
  keyboard = null;
  stopButton.disabled = true;
  page.status = status;
  page.state = 'ended';
  againButton.disabled = false;
  say(
    `${name} has ended${status === 0 ? '' : ` with status ${status}`}. ` +
      'Enter in the terminal or the button runs it again; Escape goes back to the list.',
  );
  return status;
}

// Starts a program the user picked, and makes the address bar a link to it.
function pick(name, typed = '', query = `?program=${encodeURIComponent(name)}`) {
  history.replaceState(null, '', query);
  run(name, typed).catch(() => {});
}

function focusList() {
  const current = list.querySelector('button[aria-current]') ?? list.querySelector('button');
  current.focus();
}

terminal.onData((data) => {
  // While a stepped figure is not yet at its end its key wait is not due:
  // the cursor keys step instead (right on, left back, End to the end).
  const stepper = steps.stepper;
  if (keyboard && stepper && stepper.trace.count > 0 && stepper.shown !== stepper.total) {
    const action = { '\x1b[C': 'step', '\x1b[D': 'back', '\x1b[F': 'toEnd', '\x1b[4~': 'toEnd' }[data];
    if (action) stepPanel.act(() => stepper[action]());
    return;
  }
  if (keyboard) {
    keyboard.push(data);
  } else if (page.state === 'ended' || page.state === 'failed') {
    if (data === '\r') pick(page.program);
    else if (data === '\x1b') focusList();
  }
});
againButton.addEventListener('click', () => pick(page.program));
stopButton.addEventListener('click', () => {
  stop();
  terminal.focus();
});
anotherButton.addEventListener('click', focusList);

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

window.figuresTerminal = terminal;
window.figuresPage = Object.assign(page, { run, programs, steps, stepPanel });

// The link the page was opened with.
const query = new URLSearchParams(location.search);
const asked = query.get('program');
if (asked === null) {
  say('Pick a program from the list.');
} else if (!programs.some((p) => p.name === asked)) {
  page.state = 'unknown';
  nameHeading.textContent = 'No such program';
  say(`There is no program named “${asked}”. Pick one from the list.`);
} else {
  const rows = query.get('rows');
  const entry = programs.find((p) => p.name === asked);
  // &step=K with the rows: the run stopped after call K.
  const step = query.get('step');
  if (step !== null && /^[0-9]{1,9}$/.test(step) && Number(step) > 0) {
    stepPanel.mode.checked = true;
    steps.target = Number(step);
  }
  let typed = '';
  if (rows !== null && entry.asksRows) {
    if (/^[+-]?[0-9]{1,9}$/.test(rows)) {
      typed = `${rows}\r`;
    }
  }
  run(asked, typed).catch(() => {});
  if (rows !== null && entry.asksRows && !typed) {
    say(`Running ${asked}; “${rows}” is not a row count, so it asks for one.`);
  }
}
