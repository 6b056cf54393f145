// The frame's imports of the page (module "figures": frame/platform/web/page.hpp,
// frame/platform/web/step.hpp), on a Process of web/driver.js: the output,
// the keys, the key wait's mode, the row count read, a clock, and a stepped
// run's calls, which the program keeps in its memory until the page next
// hears from it. The read and the key wait wait first on the gate, when a
// stepped run has one.

// How long the program runs before it lets its thread go on (take a key,
// a Stop, hand over what it wrote), in milliseconds.
const slice = 100;

const nextTurn = () => new Promise((resolve) => setTimeout(resolve, 0));

// The largest count the program's words hold (a gate's Infinity).
const most = 0x7fffffff;

export function pageImports(program, { keyboard, onKeyWait, onRowCount, gate }) {
  let raw = false; // the key wait's mode: the interrupt key is a key there
  const memory = (at, size) => new Uint8Array(program.memory(), at, size);
  // A stepped run's reports (frame/platform/web/step.hpp's step_reports):
  // its word index in memory, once the program has told it.
  let reports = 0;
  // The gate is told of the calls the program kept since it was last asked.
  const take = () => {
    if (reports === 0) return;
    const words = new Int32Array(program.memory());
    const end = reports + 3 + words[reports + 2];
    for (let at = reports + 3; at < end;) {
      const count = words[at + 2];
      gate.call(words[at], words.subarray(at + 3, at + 3 + count), words[at + 1]);
      at += 3 + count;
    }
    words[reports + 2] = 0;
  };
  // Before the program goes on: how far it may run.
  const limits = () => {
    if (reports === 0) return;
    const words = new Int32Array(program.memory(), reports * 4, 2);
    words[0] = Math.min(gate.allowed, most);
    words[1] = Math.min(gate.kept, most);
  };
  // The gate's hold before a wait for keys (undefined: none); once rewound,
  // the import answers as it would.
  const held = () => (gate && !program.rewinding ? gate.input() : undefined);
  const typed = () => keyboard.bytes.length > 0;
  const imports = {
    // Standard output and error. The program waits while the terminal is
    // behind, and lets its thread go on when it has run for a slice.
    // (Each answers what wait() gives: nothing to a suspendable module, a
    // promise to wait for where the browser suspends it.)
    write: (fd, pointer, size) => {
      let behind;
      return program.wait(
        () => {
          take();
          behind = program.write(memory(pointer, size));
          return !(behind instanceof Promise) && performance.now() - program.ran < slice;
        },
        () => (limits(), 0),
        () => behind ?? nextTurn(),
      );
    },
    key_mode: (isRaw) => {
      if ((isRaw !== 0) !== raw) {
        raw = isRaw !== 0;
        onKeyWait?.(raw);
      }
    },
    read: (pointer, size) => {
      if (!program.rewinding) take();
      const hold = held();
      return program.wait(
        () => !hold && typed(),
        () => {
          limits();
          const taken = keyboard.take(size);
          memory(pointer, taken.length).set(taken);
          return taken.length;
        },
        async () => {
          await hold;
          if (!typed()) await keyboard.typed();
        },
      );
    },
    wait_input: (timeoutMs) => {
      if (!program.rewinding) take();
      const hold = held();
      return program.wait(
        () => !hold && (typed() || timeoutMs === 0),
        () => (limits(), typed() ? 1 : 0),
        async () => {
          await hold;
          if (!typed() && timeoutMs !== 0) await keyboard.typed(timeoutMs);
        },
      );
    },
    row_count: (rows) => onRowCount?.(rows),
    // Step mode (the calls below are the stepped figure's only).
    // How the run is stepped (step.hpp): a console call at a time (1) or a
    // statement and a test at a time (2).
    stepping: (pointer) => {
      if (!gate) return 0;
      reports = pointer / 4;
      limits();
      return gate.mode === 'statements' ? 2 : 1;
    },
    // The program's reports are full, or (`hold`) it is to be held at its
    // last call.
    step: (hold) => {
      let held;
      return program.wait(
        () => {
          take();
          held = hold ? gate.hold() : undefined;
          return !(held instanceof Promise);
        },
        () => (limits(), 0),
        () => held,
      );
    },
    now: () => performance.now(),
  };
  return { imports, raw: () => raw, take };
}
