#!/usr/bin/env node
// Runs the page editor's highlighting (web/editor/dialects.js) over the
// sample scripts of samples.json and checks the token of every probe, as
// the Vim and TextMate tests check their grammars.
//
// Exits 77 (skipped) when the page's npm packages are not installed: run
// `npm ci` in web (tools/deps.sh does).
import fs from 'node:fs';
import path from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const web = path.join(here, '..', '..', 'web');
let StringStream;
try {
  ({StringStream} = await import(pathToFileURL(path.join(web, 'node_modules', '@codemirror', 'language',
    'dist', 'index.js'))));
} catch (error) {
  console.log('SKIP: @codemirror/language is not installed; run `npm ci` in web');
  process.exit(77);
}
const {lineDialect, semicolonDialect} = await import(pathToFileURL(path.join(web, 'editor', 'dialects.js')));

const TOKENS = {
  'line-dialect': {
    comment: 'comment', command: 'keyword', end: 'controlKeyword', include: 'moduleKeyword',
    canvas: 'macroName', func: 'definitionKeyword', funcEnd: 'brace',
    funcName: 'definition(variableName)', call: 'function(variableName)', type: 'typeName',
    variable: 'variableName', equ: 'definitionOperator', string: 'string', number: 'number',
    operator: 'arithmeticOperator',
  },
  'semicolon-dialect': {
    comment: 'comment', command: 'keyword', end: 'controlKeyword', func: 'definitionKeyword',
    type: 'typeName', variable: 'variableName', equ: 'definitionOperator', string: 'string',
    number: 'number', terminator: 'punctuation',
  },
};
const PARSERS = {'line-dialect': lineDialect, 'semicolon-dialect': semicolonDialect};

// The tokens of each line: [from, to, token].
function tokenize(parser, lines) {
  const state = parser.startState();
  return lines.map((line) => {
    const stream = new StringStream(line, 4, 2);
    const tokens = [];
    while (!stream.eol()) {
      stream.start = stream.pos;
      const token = parser.token(stream, state);
      if (stream.pos === stream.start) {
        throw new Error(`no progress at ${JSON.stringify(line)}:${stream.pos}`);
      }
      tokens.push([stream.start, stream.pos, token]);
    }
    return tokens;
  });
}

const samples = JSON.parse(fs.readFileSync(path.join(here, 'samples.json'), 'utf8'));
const faults = [];
let count = 0;
for (const [dialect, expected] of Object.entries(TOKENS)) {
  const sample = samples[dialect];
  const lines = tokenize(PARSERS[dialect], sample.lines);
  for (const [line, probe, category] of sample.probes) {
    count += 1;
    const column = sample.lines[line - 1].indexOf(probe);
    const found = lines[line - 1].find(([from, to]) => from <= column && column < to);
    const token = found ? found[2] ?? 'none' : 'missing';
    const want = category === 'none' ? 'none' : expected[category];
    if (token !== want) {
      faults.push(`${sample.file}:${line}:${column + 1} ${JSON.stringify(probe)}: ${token}, expected ${want}`);
    }
  }
}
for (const fault of faults) {
  console.log(`FAIL ${fault}`);
}
console.log(`${count} probes, ${faults.length} faults`);
process.exit(faults.length ? 1 : 0);
