// A link that carries the program: its UTF-8 bytes in base64url, in the
// URL's fragment, so that the program never leaves the browser.
'use strict';

(function (Kospel) {
  const Key = 'program=';

  function toBase64Url(bytes) {
    let binary = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
  }

  function fromBase64Url(text) {
    const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  // The fragment for a program, '#' included.
  Kospel.programFragment = (program) => '#' + Key + toBase64Url(new TextEncoder().encode(program));

  // The program a fragment carries, or null.
  Kospel.programFromFragment = (fragment) => {
    const at = fragment.indexOf(Key);
    if (at < 0) return null;
    try {
      return new TextDecoder('utf-8', { fatal: false }).decode(fromBase64Url(fragment.slice(at + Key.length)));
    } catch (error) {
      return null;
    }
  };
})(window.Kospel = window.Kospel || {});
