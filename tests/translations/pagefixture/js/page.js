// Each fault of the page-texts check once.
t('nav.keys');
t('nav.lacking');
t(`toggle.${name}`);
card('nav.unknown');
