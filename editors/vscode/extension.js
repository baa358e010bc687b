// Starts toy-language-server for line-dialect and semicolon-dialect files.
// The server reads the semicolon keyword set from its initialization options
// and from workspace/didChangeConfiguration (this section's settings); a new server path needs a new
// process, so changing it restarts the client.
'use strict';

const vscode = require('vscode');
const { LanguageClient, TransportKind } = require('vscode-languageclient/node');

const SECTION = 'toyLanguageServer';

function settings() {
  const config = vscode.workspace.getConfiguration(SECTION);
  return {
    serverPath: config.get('path') || 'toy-language-server',
    semicolonKeywordSet: config.get('semicolonKeywordSet') || 'full',
  };
}

function serverOptions(current) {
  return { command: current.serverPath, args: [], transport: TransportKind.stdio };
}

function clientOptions(current) {
  return {
    documentSelector: [
      { scheme: 'file', language: 'line-dialect' },
      { scheme: 'file', language: 'semicolon-dialect' },
      { scheme: 'untitled', language: 'line-dialect' },
      { scheme: 'untitled', language: 'semicolon-dialect' },
    ],
    initializationOptions: { semicolonKeywordSet: current.semicolonKeywordSet },
    synchronize: { configurationSection: SECTION },
  };
}

let client;

function startClient() {
  const current = settings();
  client = new LanguageClient(SECTION, 'Toy dialects language server',
    serverOptions(current), clientOptions(current));
  return client.start();
}

async function activate(context) {
  context.subscriptions.push(vscode.workspace.onDidChangeConfiguration(async (event) => {
    if (!event.affectsConfiguration(`${SECTION}.path`)) return;
    await deactivate();
    await startClient();
  }));
  await startClient();
}

function deactivate() {
  const stopping = client && client.stop();
  client = undefined;
  return stopping;
}

module.exports = { activate, deactivate };
