// The page's language switch: the player's choice, kept in the browser, is handed to the program
// as --lang at its start; a new choice starts the program again in that language.
var LANGUAGE_KEY = 'zelmaro-language';

function chosenLanguage() {
  try {
    return localStorage.getItem(LANGUAGE_KEY) === 'en' ? 'en' : 'ru';
  } catch (error) {   // storage refused: the default
    return 'ru';
  }
}

Module.arguments = ['--lang', chosenLanguage()];

(function() {
  var select = document.getElementById('language');
  select.value = chosenLanguage();
  select.addEventListener('change', function(event) {
    try {
      localStorage.setItem(LANGUAGE_KEY, event.currentTarget.value);
    } catch (error) {
      return;   // nowhere to keep it: the game goes on as it is
    }
    saveStorage(function() { location.reload(); });   // nothing the game wrote is cut off
  });
})();
