#!/usr/bin/env node
// Loads the TextMate grammars of editors/vscode into vscode-textmate (the
// engine of VS Code, with its Oniguruma regular expressions), tokenizes the
// sample scripts of samples.json and checks the innermost scope of every
// probed token. Also checks that the extension's package.json names each
// grammar by its file and scope name.
//
//   node textmate_test.js
//
// Exits 77 (skipped) when the npm packages are not installed: run `npm ci`
// in tests/editors (tools/deps.sh does).
'use strict';

const fs = require('fs');
const path = require('path');

const here = __dirname;
const extension = path.join(here, '..', '..', 'editors', 'vscode');
const SKIP = 77;

let vsctm;
let oniguruma;
try {
  vsctm = require(path.join(here, 'node_modules', 'vscode-textmate'));
  oniguruma = require(path.join(here, 'node_modules', 'vscode-oniguruma'));
} catch (e) {
  console.log('SKIP: vscode-textmate and vscode-oniguruma are not installed; run `npm ci` in tests/editors');
  process.exit(SKIP);
}

const SCOPES = {
  'line-dialect': {
    comment: 'comment.line.number-sign', command: 'keyword.other.command',
    end: 'keyword.control.end', include: 'keyword.control.import',
    canvas: 'support.function.canvas', func: 'storage.type.function',
    funcEnd: 'storage.type.function.end', funcName: 'entity.name.function',
    call: 'entity.name.function.call', type: 'storage.type', variable: 'variable.other',
    equ: 'keyword.operator.assignment', string: 'string.quoted.double',
    number: 'constant.numeric', operator: 'keyword.operator.arithmetic',
  },
  'semicolon-dialect': {
    comment: 'comment.block', command: 'keyword.other.command', end: 'keyword.control.end',
    func: 'keyword.other.func', type: 'storage.type', variable: 'variable.other',
    equ: 'keyword.operator.assignment', string: 'string.quoted.double',
    number: 'constant.numeric', terminator: 'punctuation.terminator.statement',
  },
};

const faults = [];

function grammarFiles() {
  const manifest = JSON.parse(fs.readFileSync(path.join(extension, 'package.json'), 'utf8'));
  const files = {};
  const languages = new Set(manifest.contributes.languages.map((l) => l.id));
  for (const g of manifest.contributes.grammars) {
    const file = path.join(extension, g.path);
    const grammar = JSON.parse(fs.readFileSync(file, 'utf8'));
    if (grammar.scopeName !== g.scopeName) {
      faults.push(`${g.path}: scope name ${grammar.scopeName}, package.json says ${g.scopeName}`);
    }
    if (!languages.has(g.language)) {
      faults.push(`${g.path}: language ${g.language} is not contributed`);
    }
    files[g.scopeName] = file;
  }
  return files;
}

async function main() {
  const files = grammarFiles();
  const wasm = fs.readFileSync(path.join(here, 'node_modules', 'vscode-oniguruma', 'release', 'onig.wasm'));
  const onigLib = oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength))
    .then(() => ({
      createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
      createOnigString: (text) => new oniguruma.OnigString(text),
    }));
  const registry = new vsctm.Registry({
    onigLib,
    loadGrammar: async (scopeName) => {
      const file = files[scopeName];
      return file ? vsctm.parseRawGrammar(fs.readFileSync(file, 'utf8'), file) : null;
    },
  });
  const samples = JSON.parse(fs.readFileSync(path.join(here, 'samples.json'), 'utf8'));
  let count = 0;
  for (const dialect of Object.keys(SCOPES)) {
    const sample = samples[dialect];
    const grammar = await registry.loadGrammar(`source.${dialect}`);
    if (!grammar) {
      faults.push(`no grammar for source.${dialect}`);
      continue;
    }
    let stack = vsctm.INITIAL;
    const lines = sample.lines.map((text) => {
      const result = grammar.tokenizeLine(text, stack);
      stack = result.ruleStack;
      return result.tokens;
    });
    for (const [line, token, category] of sample.probes) {
      count += 1;
      const column = sample.lines[line - 1].indexOf(token);
      const found = lines[line - 1].find((t) => t.startIndex <= column && column < t.endIndex);
      if (column < 0 || !found) {
        faults.push(`${sample.file}:${line}: probe ${JSON.stringify(token)} not found`);
        continue;
      }
      const innermost = found.scopes.length > 1 ? found.scopes[found.scopes.length - 1] : 'none';
      const expected = category === 'none' ? 'none' : `${SCOPES[dialect][category]}.${dialect}`;
      if (innermost !== expected) {
        faults.push(`${sample.file}:${line}:${column + 1} ${JSON.stringify(token)}: scope ${innermost}, expected ${expected}`);
      }
    }
  }
  for (const f of faults) {
    console.log(`FAIL ${f}`);
  }
  console.log(`${count} probes, ${faults.length} faults`);
  process.exit(faults.length ? 1 : 0);
}

main().catch((e) => {
  console.log(`FAIL ${e.stack || e}`);
  process.exit(1);
});
