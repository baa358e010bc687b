#!/usr/bin/env node
// The page's reading of the programs' --check reports (web/editor/diagnostics.js):
// which lines are reports, and where each lands in the editor's text, whose
// positions count UTF-16 units while a report's column counts UTF-8 bytes.
//
// Exits 77 (skipped) when the page's npm packages are not installed: run
// `npm ci` in web (tools/deps.sh does).
import assert from 'node:assert/strict';
import path from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';

const web = path.join(path.dirname(fileURLToPath(import.meta.url)), '..', '..', 'web');
let Text;
try {
  ({Text} = await import(pathToFileURL(path.join(web, 'node_modules', '@codemirror', 'state', 'dist', 'index.js'))));
} catch (error) {
  console.log('SKIP: @codemirror/state is not installed; run `npm ci` in web');
  process.exit(77);
}
const {parseReports, diagnosticsFor} = await import(pathToFileURL(path.join(web, 'editor', 'diagnostics.js')));

const reports = parseReports([
  'prog.a:2:1: warning: lgo: not a known command word: no program',
  './lib/x.a:1:5: warning: log: \'n\' is no variable: a: b',
  'Variable nobody not exist!!!',
  '0.000123',
  '',
].join('\n'));
assert.deepEqual(reports, [
  {file: 'prog.a', line: 2, column: 1, severity: 'warning', message: 'lgo: not a known command word: no program'},
  {file: 'lib/x.a', line: 1, column: 5, severity: 'warning', message: 'log: \'n\' is no variable: a: b'},
]);

// [line text, byte column, the marked text]
const places = [
  ['log(nobody)', 5, 'nobody)'],
  ['log("é", nobody)', 11, 'nobody)'],        // é: two bytes, one unit
  ['log("€", nobody)', 12, 'nobody)'],        // €: three bytes, one unit
  ['log("😀", nobody)', 13, 'nobody)'],       // four bytes, two units
  ['log(x)', 40, 'log(x)'],                    // past the end: the whole line
];
for (const [line, column, marked] of places) {
  const doc = Text.of(['first line', line]);
  const [diagnostic] = diagnosticsFor(doc, [{file: 'prog.a', line: 2, column, severity: 'warning', message: 'm'}],
    'prog.a');
  assert.equal(doc.sliceString(diagnostic.from, diagnostic.to), marked, `${line} at byte ${column}`);
}

// Only the file shown; a line past the end of the text falls on its last line.
const doc = Text.of(['one', 'two']);
const shown = diagnosticsFor(doc, [
  {file: 'lib.a', line: 1, column: 1, severity: 'warning', message: 'elsewhere'},
  {file: 'prog.a', line: 9, column: 1, severity: 'warning', message: 'late'},
], 'prog.a');
assert.deepEqual(shown.map((d) => [d.message, doc.sliceString(d.from, d.to)]), [['late', 'two']]);
console.log('page diagnostics: ok');
