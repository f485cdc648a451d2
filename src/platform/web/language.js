// The page's language switch: the player's choice, kept with the page's other choices, is handed
// to the program as --lang at its start; a new choice starts the program again in that language.
(function() {
  var chosen = Zelmaro.choices.get('language') === 'en' ? 'en' : 'ru';
  Module.arguments = ['--lang', chosen];
  var select = document.getElementById('language');
  select.value = chosen;
  select.addEventListener('change', function(event) {
    if (!Zelmaro.choices.set('language', event.currentTarget.value)) return;   // not kept: the game goes on
    Zelmaro.storage.save(function() { location.reload(); });   // nothing the game wrote is cut off
  });
})();
