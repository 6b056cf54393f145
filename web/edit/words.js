// Why an edited program stopped, in words: the engines' messages for a
// WebAssembly trap (V8's and SpiderMonkey's), each with what in a figure's
// loops brings it about.
const traps = [
  [/divide by zero|division by zero/i, 'it divided an integer by zero'],
  [/remainder by zero/i, 'it took the remainder of a division by zero'],
  [/integer overflow/i, 'an integer division overflowed (the least int divided by -1)'],
  [
    /out of bounds|index out of|memory access/i,
    'it read or wrote outside its memory: an index past the end of an array, a pointer ' +
      'gone astray, or a recursion so deep that its stack ran out',
  ],
  [/call stack|too much recursion|stack overflow/i, 'a recursion so deep that its stack ran out'],
  [/unreachable/i, 'it stopped itself (an abort, or a failed check of the C++ library)'],
  [/float unrepresentable|invalid conversion/i, 'a floating-point number too large for an int'],
  [/indirect call|signature mismatch|null function/i, 'it called through a bad function pointer'],
];

// The run's failure as the page says it: `message` the engine's.
export function failureInWords(message) {
  for (const [pattern, words] of traps) {
    if (pattern.test(message)) return `${words} (${message})`;
  }
  return message;
}
