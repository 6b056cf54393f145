// The record of a stepped run (web/stepper.js): every byte the program
// wrote, and for each step of its figure (a console call, or a statement or
// a test), what it is (its report's code, frame/platform/web/step.hpp), the
// counters it reported and where its bytes begin. A step's bytes end where
// the next step's begin, the last step's where the program first waits
// after it. A call is reported before its bytes, a statement or a test
// after what it wrote (`after`): its bytes begin where the step before it
// was reported (the first's where a call before it said the figure
// begins, if one did).
export class Trace {
  constructor(kept, { after = false } = {}) {
    this.kept = kept;
    this.after = after;
    this.reportedAt = null; // where the last step was reported (`after`)
    this.log = new Uint8Array(1 << 16);
    this.size = 0;
    this.count = 0; // the calls kept
    this.full = false; // calls were made past the ones kept
    this.end = null; // where the last call's bytes end, once known
    this.lines = new Int32Array(1024);
    this.offsets = new Float64Array(1024);
    this.valueAt = new Int32Array(1025);
    this.valueLog = new Int32Array(4096);
  }

  append(bytes) {
    if (this.size + bytes.length > this.log.length) {
      this.log = grown(this.log, this.size + bytes.length);
    }
    this.log.set(bytes, this.size);
    this.size += bytes.length;
  }

  // Keeps a step (`code` its report's first word); false when it is past
  // the steps kept.
  call(code, values) {
    if (this.after && (code & 3) === 0) {
      // Where the figure's bytes begin, before its first step.
      if (this.count === 0) this.reportedAt = this.size;
      return false;
    }
    if (this.count >= this.kept || this.end !== null) {
      // The last call kept takes the rest of the figure's bytes.
      this.full = this.count >= this.kept;
      return false;
    }
    if (this.count + 1 >= this.lines.length) {
      this.lines = grown(this.lines, this.count + 2);
      this.offsets = grown(this.offsets, this.count + 2);
      this.valueAt = grown(this.valueAt, this.count + 2);
    }
    const at = this.valueAt[this.count];
    if (at + values.length > this.valueLog.length) {
      this.valueLog = grown(this.valueLog, at + values.length);
    }
    this.valueLog.set(values, at);
    this.lines[this.count] = code;
    this.offsets[this.count] = this.after ? (this.reportedAt ?? this.size) : this.size;
    this.reportedAt = this.size;
    this.count += 1;
    this.valueAt[this.count] = at + values.length;
    return true;
  }

  // The last call kept is taken back: it was told and never made.
  drop() {
    this.count -= 1;
  }

  // The drawing is over: the last call's bytes end here.
  finish() {
    this.end = this.size;
  }

  // Step k's line, and its report's code.
  line(k) {
    return this.lines[k - 1] >> 8;
  }

  code(k) {
    return this.lines[k - 1];
  }

  values(k) {
    return this.valueLog.subarray(this.valueAt[k - 1], this.valueAt[k]);
  }

  // Where call k's bytes end (k = 0: where the first call's begin).
  endOf(k) {
    if (k === 0) return this.offsets[0];
    return k < this.count ? this.offsets[k] : (this.end ?? this.size);
  }

  written(k) {
    return this.log.subarray(this.offsets[k - 1], this.endOf(k));
  }

  // The call whose bytes hold byte `at` of the log (the last of those that
  // begin there; 1 before the first call's).
  callAt(at) {
    let low = 1;
    let high = this.count;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (this.offsets[middle - 1] <= at) low = middle;
      else high = middle - 1;
    }
    return low;
  }

  // Where the line starts that has `lines` - 1 line ends (CR LF) after it
  // before byte `end`, found by scanning back no further than byte `floor`;
  // null when there are fewer. The console ends every line by column 80,
  // so each line end is one row of the screen.
  lineStart(end, lines, floor) {
    const log = this.log;
    let found = 0;
    if (end <= floor) return null;
    for (let at = log.lastIndexOf(10, end - 1); at > floor; at = log.lastIndexOf(10, at - 1)) {
      if (log[at - 1] === 13 && ++found === lines) return at + 1;
    }
    return null;
  }

  // The bytes after call `from` up to the end of call k; from -1: from the
  // run's first byte.
  bytes(from, k) {
    return this.log.subarray(from < 0 ? 0 : this.endOf(from), this.endOf(k));
  }
}

function grown(array, least) {
  let length = array.length * 2;
  while (length < least) length *= 2;
  const larger = new array.constructor(length);
  larger.set(array);
  return larger;
}
