#!/usr/bin/env node
// Loads the extension of editors/vscode against its pinned
// vscode-languageclient, with a stand-in for the `vscode` module (there is
// no VS Code here), and checks the client it makes on activation: the
// server's command and transport, the documents it serves, the keyword-set
// setting it hands the server, and a restart when the server path changes.
//
//   node vscode_extension_test.js
//
// Exits 77 (skipped) when editors/vscode has no node_modules: run `npm ci`
// there (tools/deps.sh does).
'use strict';

const assert = require('assert');
const Module = require('module');
const path = require('path');

const extensionDir = path.join(__dirname, '..', '..', 'editors', 'vscode');
const SKIP = 77;

// Enough of VS Code's API for the client library to load and be made: any
// member not listed is a do-nothing class, so the library's module-level
// `class X extends vscode.Y` works, and so does any call the client makes
// while it is built (an event subscription, say).
function standIn(settings) {
  const listeners = [];
  const nothing = new Proxy(class {}, {
    get: (target, key) => (key in target ? target[key] : nothing),
    apply: () => nothing,
  });
  const api = {
    version: '1.82.0',
    workspace: {
      getConfiguration: (section) => ({ get: (key) => settings[`${section}.${key}`] }),
      onDidChangeConfiguration: (listener) => { listeners.push(listener); return { dispose() {} }; },
    },
    EventEmitter: class {
      constructor() { this.event = () => ({ dispose() {} }); }
      fire() {}
      dispose() {}
    },
    Disposable: class {
      static from() { return { dispose() {} }; }
      dispose() {}
    },
    window: { createOutputChannel: () => ({ appendLine() {}, append() {}, dispose() {} }) },
  };
  const fallBack = (target) => new Proxy(target, { get: (t, key) => (key in t ? t[key] : nothing) });
  api.workspace = fallBack(api.workspace);
  api.window = fallBack(api.window);
  const vscode = fallBack(api);
  const change = (section) => Promise.all(listeners.map((listener) =>
    listener({ affectsConfiguration: (name) => name === section })));
  return { vscode, change };
}

function loadExtension(vscode) {
  const load = Module._load;
  Module._load = function (request, ...rest) {
    return request === 'vscode' ? vscode : load.call(this, request, ...rest);
  };
  for (const key of Object.keys(require.cache)) delete require.cache[key];
  try {
    return {
      extension: require(path.join(extensionDir, 'extension.js')),
      library: require(path.join(extensionDir, 'node_modules', 'vscode-languageclient', 'node')),
    };
  } finally {
    Module._load = load;
  }
}

// Activates the extension with the given settings; the clients it starts are
// caught at start(), which would otherwise spawn the server.
async function activate(settings) {
  const { vscode, change } = standIn(settings);
  const { extension, library } = loadExtension(vscode);
  const started = [];
  const stopped = [];
  library.LanguageClient.prototype.start = function () { started.push(this); return Promise.resolve(); };
  library.LanguageClient.prototype.stop = function () { stopped.push(this); return Promise.resolve(); };
  await extension.activate({ subscriptions: [] });
  return { library, started, stopped, change, settings };
}

async function main() {
  try {
    require.resolve(path.join(extensionDir, 'node_modules', 'vscode-languageclient', 'node'));
  } catch (e) {
    console.log('SKIP: vscode-languageclient is not installed; run `npm ci` in editors/vscode');
    process.exit(SKIP);
  }

  // Defaults: the server from PATH over standard input and output, the full keyword set.
  {
    const { library, started } = await activate({});
    assert.strictEqual(started.length, 1);
    const client = started[0];
    assert.ok(client instanceof library.LanguageClient);
    assert.deepStrictEqual(client._serverOptions,
      { command: 'toy-language-server', args: [], transport: library.TransportKind.stdio });
    const languages = client.clientOptions.documentSelector.map((s) => s.language);
    assert.deepStrictEqual([...new Set(languages)].sort(), ['line-dialect', 'semicolon-dialect']);
    assert.deepStrictEqual(client.clientOptions.initializationOptions, { semicolonKeywordSet: 'full' });
    assert.strictEqual(client.clientOptions.synchronize.configurationSection, 'toyLanguageServer');
  }

  // Settings: both reach the client; the path's change restarts it, the
  // keyword set's goes to the running server as a configuration change.
  {
    const settings = { 'toyLanguageServer.path': '/opt/toy/bin/toy-language-server',
      'toyLanguageServer.semicolonKeywordSet': 'core' };
    const { started, stopped, change } = await activate(settings);
    const client = started[0];
    assert.strictEqual(client._serverOptions.command, '/opt/toy/bin/toy-language-server');
    assert.deepStrictEqual(client.clientOptions.initializationOptions, { semicolonKeywordSet: 'core' });

    await change('toyLanguageServer.semicolonKeywordSet');
    assert.strictEqual(started.length, 1);
    settings['toyLanguageServer.path'] = '/usr/local/bin/toy-language-server';
    await change('toyLanguageServer.path');
    assert.deepStrictEqual(stopped, [client]);
    assert.strictEqual(started.length, 2);
    assert.strictEqual(started[1]._serverOptions.command, '/usr/local/bin/toy-language-server');
  }

  // The manifest: activation on both languages, the entry point and the settings read above.
  {
    const manifest = require(path.join(extensionDir, 'package.json'));
    assert.strictEqual(manifest.main, './extension.js');
    assert.deepStrictEqual(manifest.activationEvents.sort(),
      ['onLanguage:line-dialect', 'onLanguage:semicolon-dialect']);
    const properties = manifest.contributes.configuration.properties;
    assert.deepStrictEqual(properties['toyLanguageServer.semicolonKeywordSet'].enum, ['full', 'core']);
    assert.strictEqual(properties['toyLanguageServer.path'].type, 'string');
    assert.ok(manifest.dependencies['vscode-languageclient'].match(/^\d+\.\d+\.\d+$/), 'pinned');
  }
  console.log('vscode extension: ok');
}

main().catch((error) => { console.error(error); process.exit(1); });
