// The script editor: CodeMirror with line numbers, undo, search, the
// highlighting of the file's dialect and a gutter for diagnostics. Each
// file of the page has an editor state of its own, and so its own undo.
import {Compartment, EditorState, Prec} from '@codemirror/state';
import {EditorView, keymap, lineNumbers, highlightActiveLine, highlightActiveLineGutter, drawSelection,
  highlightSpecialChars} from '@codemirror/view';
import {defaultKeymap, history, historyKeymap} from '@codemirror/commands';
import {search, searchKeymap, highlightSelectionMatches} from '@codemirror/search';
import {StreamLanguage, syntaxHighlighting, defaultHighlightStyle} from '@codemirror/language';
import {lintGutter} from '@codemirror/lint';
import {dialectFor} from './dialects.js';

const language = new Compartment();
const languages = new Map();
function languageFor(name) {
  const dialect = dialectFor(name);
  if (!languages.has(dialect)) {
    languages.set(dialect, StreamLanguage.define(dialect));
  }
  return languages.get(dialect);
}

// A state for a file's text. `run` is what Ctrl+Enter does, ahead of the
// editor's own use of the key; `changed` hears every edit.
export function editorState(text, name, {run, changed}) {
  return EditorState.create({
    doc: text,
    extensions: [
      lineNumbers(), highlightActiveLineGutter(), highlightSpecialChars(), history(), drawSelection(),
      highlightActiveLine(), highlightSelectionMatches(), search({top: true}), lintGutter(),
      language.of(languageFor(name)), syntaxHighlighting(defaultHighlightStyle, {fallback: true}),
      Prec.highest(keymap.of([{key: 'Mod-Enter', run: () => { run(); return true; }}])),
      keymap.of([...defaultKeymap, ...historyKeymap, ...searchKeymap]),
      EditorView.updateListener.of((update) => {
        if (update.docChanged) {
          changed();
        }
      }),
      EditorView.contentAttributes.of({'aria-label': 'Script', spellcheck: 'false'}),
    ],
  });
}

// The same state under a new name, with that name's dialect.
export function renamedState(state, name) {
  return state.update({effects: language.reconfigure(languageFor(name))}).state;
}

export function editorView(parent) {
  return new EditorView({parent});
}
