// The page's programs run here, one at a time, each in a worker of its own
// thread (web/run.js starts them): the program, its WASI calls and its
// waits (the read, the key wait, a stepped run's hold) live here; the keys,
// a step's release, Stop and the output pass as messages.
//
// Page to worker: start { module, args, typed, step: { target, kept } or
// null }, keys { text }, stop, shown { bytes }, run to { call }, go on.
// Worker to page: output { bytes, calls, input }, key mode { raw },
// row count { rows }, exit { status }, failed { message }; exit or failed
// is the last of a run.
import { runProgram } from './driver.js';
import { Keyboard } from './keyboard.js';
import { Outbox } from './outbox.js';
import { StepGate } from './step_gate.js';
// The driver's own imports, named here too so that the worker asks for
// every module at once rather than one level after another.
import './page_imports.js';
import './wasi.js';

let run = null;

async function start({ module, args, typed, step }) {
  const outbox = new Outbox((message, transfer) => postMessage(message, transfer));
  const keyboard = new Keyboard();
  keyboard.push(typed);
  const stopper = new AbortController();
  const gate = step
    ? new StepGate({
        ...step,
        report: (line, values, at) => outbox.call(line, values, at),
        flush: (input) => outbox.flush(input),
      })
    : undefined;
  run = { outbox, keyboard, stopper, gate };
  try {
    const status = await runProgram({
      module,
      args,
      keyboard,
      signal: stopper.signal,
      write: (bytes) => outbox.write(bytes),
      onSuspend: () => outbox.flush(),
      // What the program wrote before its key wait goes first, so that the
      // page has the whole figure when it hears of the wait (a stepped
      // run's calls are told with their bytes, at the wait itself).
      onKeyWait: (raw) => {
        if (!gate) outbox.flush();
        postMessage({ type: 'key mode', raw });
      },
      onRowCount: (rows) => postMessage({ type: 'row count', rows }),
      gate,
    });
    outbox.flush();
    postMessage({ type: 'exit', status });
  } catch (error) {
    outbox.flush();
    postMessage({ type: 'failed', message: error.message });
  } finally {
    run = null;
  }
}

onmessage = ({ data }) => {
  if (data.type === 'start') start(data);
  else if (data.type === 'keys') run?.keyboard.push(data.text);
  else if (data.type === 'stop') run?.stopper.abort();
  else if (data.type === 'shown') run?.outbox.shown(data.bytes);
  else if (data.type === 'run to') run?.gate?.runTo(data.call);
  else if (data.type === 'go on') run?.gate?.goOn();
};
