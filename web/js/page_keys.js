// The page's own keys, one row each: what is pressed, the control it works
// (a button, clicked as a pointer would, so a disabled one does nothing) or
// none (the editor's own keys, listed for the learner), and what it does in
// words. The buttons' titles and Help's list of keys are made from these
// rows, so a key is named in one place.
'use strict';

(function (Kospel) {
  // words: the key of the row's words in the page's catalogues
  // (page_words.js).
  const PageKeys = [
    { keys: 'Ctrl+Enter', button: 'run', words: 'keys.run' },
    { keys: 'F10', button: 'step', words: 'keys.step' },
    { keys: 'Shift+F10', button: 'step-back', words: 'keys.step-back' },
    { keys: 'Ctrl+F10', button: 'run-to-cursor', words: 'keys.run-to-cursor' },
    { keys: 'Escape', button: 'stop', words: 'keys.stop' },
    { keys: 'F9', words: 'keys.breakpoint' },
    { keys: 'Esc then Tab', words: 'keys.leave-editor' },
  ];
  const say = (key) => window.KospelWords.words(key);

  // The name of a key pressed, as the rows write it.
  function pressed(event) {
    const name = event.key === ' ' ? 'Space' : event.key;
    return (event.ctrlKey || event.metaKey ? 'Ctrl+' : '') + (event.altKey ? 'Alt+' : '') +
      (event.shiftKey ? 'Shift+' : '') + name;
  }

  // The row of a key pressed that works a button, if any.
  function buttonKey(event) {
    const name = pressed(event);
    return PageKeys.find((row) => row.button && row.keys === name) || null;
  }

  // Each button's title: what it does and its key.
  function titleButtons() {
    for (const row of PageKeys) {
      if (!row.button) continue;
      const button = document.getElementById(row.button);
      if (button) button.title = `${say(row.words)} (${row.keys})`;
    }
  }

  // The keys as a list of terms and their words (Help's).
  function listKeys(list) {
    list.textContent = '';
    for (const row of PageKeys) {
      const term = document.createElement('dt');
      const key = document.createElement('kbd');
      key.textContent = row.keys;
      term.append(key);
      const words = document.createElement('dd');
      words.textContent = say(row.words);
      list.append(term, words);
    }
  }

  // The sentence shown under the editor while it has the focus.
  const editorLeaveWords = () => say('keys.leave-editor');

  Kospel.PageKeys = { rows: PageKeys, buttonKey, titleButtons, listKeys, editorLeaveWords };
})(window.Kospel = window.Kospel || {});
