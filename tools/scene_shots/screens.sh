#!/bin/sh
# Writes a picture and an object outline of each screen of the main scene
# into DIR: the update notice, the menu's five screens (shop, creation, boss
# fight, arena, leaderboard) with the bottom bar, the quit prompt, options,
# name panel, weekly reward, background list, selection panels (first and
# second pages), match, pause, defeat, upgrade choice and victory, the daily
# boss views and window and the endless banner.
# Compare two such folders to see what a change did to the screens.
#   tools/scene_shots/screens.sh BUILD_DIR OUT_DIR
set -eu
tool="$1/tools/scene_shots/scene-shots"
out="$2"
mkdir -p "$out"

"$tool" --out "$out" step:60 shot:update_notice.png dismiss:"Update OK" step:60 \
  shot:menu.png tree:menu.txt order:menu_order.txt \
  press:Options step:60 shot:options.png press:"Options Close" step:60 \
  press:"Bar Shop" step:90 shot:shop.png key:Right step:90 shot:creation.png \
  key:4 step:90 shot:arena.png key:5 step:90 shot:leaderboard.png key:Escape step:90 \
  key:Escape step:60 shot:quit_prompt.png key:Escape step:60 \
  press:"Name Button" step:30 shot:names.png press:Close step:10 \
  show:"Weekly Reward" step:30 shot:weekly_reward.png press:Claim step:60 \
  press:Backgrounds step:60 shot:backgrounds.png press:"Backgrounds Next" step:5 shot:backgrounds_page2.png \
  press:"Backgrounds Close" step:60 \
  press:Normal step:60 shot:selection.png tree:selection.txt \
  press:"Red Ships Next" press:"Red Weapons Next" step:5 shot:selection_page2.png \
  press:"Red Ready" press:"Blue Ready" step:240 shot:match.png \
  press:Pause step:60 shot:pause.png tree:pause.txt press:Resume step:60 \
  until:"Revive Screen":20000 step:400 dismiss:OK step:60 shot:defeat.png tree:defeat.txt

"$tool" --out "$out" --bot 2:normal until:"Red Card Row":20000 step:30 shot:upgrade.png tree:upgrade.txt

# The bot wins the campaign alone.
"$tool" --out "$out" --bot 1:normal until:"Victory Menu":100000 step:400 dismiss:OK step:60 shot:victory.png tree:victory.txt

# The daily boss button's three views, its window with today's boss behind
# it, and the endless level banner.
"$tool" --out "$out" step:60 dismiss:"Update OK" step:60 shot:daily_unavailable.png
"$tool" --out "$out" set:DailyBoss=1 step:60 dismiss:"Update OK" step:60 shot:daily_available.png \
  press:"Daily Boss Button" step:60 shot:daily_window.png tree:daily_window.txt
"$tool" --out "$out" set:DailyBoss_AD=1 step:60 dismiss:"Update OK" step:60 shot:daily_advert.png
"$tool" --out "$out" step:60 dismiss:"Update OK" step:60 press:"2 Players" press:Endless step:60 press:"Red Ready" press:"Blue Ready" step:230 \
  shot:endless_banner.png

# The arena locked (the bar's warning), then open, a versus match with shots
# of both sides and the winner's victory screen.
"$tool" --out "$out" step:60 dismiss:"Update OK" step:30 key:4 step:60 shot:arena_locked.png
"$tool" --out "$out" set:bossFight_Plays=5 step:60 dismiss:"Update OK" step:30 key:4 step:90 shot:arena.png \
  press:Versus step:60 shot:versus_ships.png press:"Red Versus Ready" press:"Blue Versus Ready" step:90 \
  press:"Red Versus Left" press:"Red Versus Left" press:"Red Versus Left" press:"Red Versus Right" \
  press:"Blue Versus Left" press:"Blue Versus Left" press:"Blue Versus Left" press:"Blue Versus Left" step:30 \
  shot:versus_weapons.png press:"Red Versus Ready" press:"Blue Versus Ready" step:150 \
  key:Q key:O step:20 shot:versus_match.png key:Up step:60 tap_until:E:"Victory Duo" step:20 \
  shot:versus_victory.png tree:versus_victory.txt
