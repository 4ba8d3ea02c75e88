# Example basin: a whole year (2000) in daily steps with every submodel on:
# interpolation of five variables, radiation and precipitation correction,
# evapotranspiration, snow, interception, infiltration, the soil model and
# discharge routing with a water supply out of the basin and, at the outlet,
# a reservoir that is a lake. Run it from the root of the project:
#   ./build/app/zentrova examples/luxembourg/year.ctl
# The station data (year/, daily) are written by make_year_meteo.py. Every
# result the water balance of a subbasin needs goes to out/: zone
# statistics of every step and the state grids at the end of the run as
# binary doubles (see "A year of the whole model and its water balance" in
# the README). The root depths of the land uses follow the seasons as in
# luxembourg.ctl, so the root zone grows into and gives soil to the store
# below it.

$set $base = examples/luxembourg/
$set $time = 1440
$set $grids = $base//grids/
$set $out = $base//out/
$set $meteo = $base//year/

[output_interval]
30          output control: steps between two progress lines
0           warnings of the meteorological interpolation (0 off, 1 on)
0           unit of routed discharge (0 mm per subbasin, 1 m3/s)
$time       min_to_int_end: minutes from the hour of a record to the end of its step
WriteAsciiGrids = 0
WriteDoubleGrids = 1
InitialStateDirectory = $grids
DefaultOutputDirectory = $out

[output_list]
2           number of subbasins with their own statistics columns
20
40

[coordinates]
49.6        latitude (degrees north)
6.1         longitude (degrees east)
15          reference meridian (degrees east)
0           time shift of the data time to local time (hours)

[meteo_data_count]
5

[meteo_names]
temperature
precipitation
air_humidity
wind_speed
global_radiation

[temperature]
1           interpolation method: 1 idw, 4 thiessen, 9 grids from a grid list
$meteo//temperature.dat
none        regression file (not used by methods 1, 4 and 9)
temperature.asc   result grid
50          grid write code (50: the mean over the run)
1.0         scaling factor
temperature.stat 2001   statistics file and code: 2001 zone means of every step
999         station nodata value: values below -999 or above 999 are missing
2         idw weight
0.5         idw fraction (methods 3 and 11)
40000       maximum distance (m)
0           anisotropy: slope of the main axis (degrees)
1           anisotropy: ratio b/a (1: none)
-60           lower limit of results
-60           replacement below the lower limit (fills cells without a station in reach)
60         upper limit of results
60         replacement above the upper limit
0           climate scenario (0: off)

[precipitation]
1           interpolation method: 1 idw, 4 thiessen, 9 grids from a grid list
$meteo//precipitation.dat
none        regression file (not used by methods 1, 4 and 9)
precipitation.asc   result grid
10          grid write code (10: the sum over the run)
1.0         scaling factor
precipitation.stat 2001   statistics file and code: 2001 zone means of every step
999         station nodata value: values below -999 or above 999 are missing
2         idw weight
0.5         idw fraction (methods 3 and 11)
40000       maximum distance (m)
30           anisotropy: slope of the main axis (degrees)
0.8           anisotropy: ratio b/a (1: none)
0           lower limit of results
0           replacement below the lower limit (fills cells without a station in reach)
200         upper limit of results
200         replacement above the upper limit
0           climate scenario (0: off)

[air_humidity]
4           interpolation method: 1 idw, 4 thiessen, 9 grids from a grid list
$meteo//air_humidity.dat
none        regression file (not used by methods 1, 4 and 9)
air_humidity.asc   result grid
50          grid write code (50: the mean over the run)
0.01        scaling factor: per cent to a fraction
air_humidity.stat 2001   statistics file and code: 2001 zone means of every step
999         station nodata value: values below -999 or above 999 are missing
2         idw weight
0.5         idw fraction (methods 3 and 11)
40000       maximum distance (m)
0           anisotropy: slope of the main axis (degrees)
1           anisotropy: ratio b/a (1: none)
0           lower limit of results
0           replacement below the lower limit (fills cells without a station in reach)
100         upper limit of results
100         replacement above the upper limit
0           climate scenario (0: off)

[wind_speed]
1           interpolation method: 1 idw, 4 thiessen, 9 grids from a grid list
$meteo//wind_speed.dat
none        regression file (not used by methods 1, 4 and 9)
wind_speed.asc   result grid
50          grid write code (50: the mean over the run)
1.0         scaling factor
wind_speed.stat 2001   statistics file and code: 2001 zone means of every step
999         station nodata value: values below -999 or above 999 are missing
1.5         idw weight
0.5         idw fraction (methods 3 and 11)
40000       maximum distance (m)
0           anisotropy: slope of the main axis (degrees)
1           anisotropy: ratio b/a (1: none)
0           lower limit of results
0           replacement below the lower limit (fills cells without a station in reach)
60         upper limit of results
60         replacement above the upper limit
0           climate scenario (0: off)

[global_radiation]
1           interpolation method: 1 idw, 4 thiessen, 9 grids from a grid list
$meteo//global_radiation.dat
none        regression file (not used by methods 1, 4 and 9)
global_radiation.asc   result grid
10          grid write code (10: the sum over the run)
1.0         scaling factor
global_radiation.stat 2001   statistics file and code: 2001 zone means of every step
999         station nodata value: values below -999 or above 999 are missing
2         idw weight
0.5         idw fraction (methods 3 and 11)
40000       maximum distance (m)
0           anisotropy: slope of the main axis (degrees)
1           anisotropy: ratio b/a (1: none)
0           lower limit of results
0           replacement below the lower limit (fills cells without a station in reach)
1400         upper limit of results
1400         replacement above the upper limit
0           climate scenario (0: off)

[zone_grid]
zones.asc

[elevation_model]
dem.asc

[standard_grids]
10          number of standard grids
landuse.asc   landuse   fillcode = 0   writecode = 0
albedo.asc    albedo    fillcode = 0   readcode = 0   defaultValue = 0.2   statfile = albedo.stat   statcode = 2001
soils.asc     soil_types   fillcode = 0
regions.asc   regression_regions   fillcode = 0
zones.asc     zonegrid_soilmodel   fillcode = 0
topographic_index.asc   topographic_faktor   fillcode = 0
flow_times.asc   flow_times   fillcode = 0
lake_codes.asc   lake_codes   fillcode = 0
max_ponding_storage.asc   max_ponding_storage   fillcode = 0
ponding_storage.asc   ponding_storage   fillcode = 0

[variable_grids]
1           number of variable grids
soil_storage.asc   soil_storage   0   0.6   file, identifier, fill code, initial value
3           write code (3: at the end of the run)
0           read code (1: read the file; 0: start from the initial value)

[model_time]
0           start hour
1           start day
1           start month
2000        start year
0           end hour
31          end day
12          end month
2000        end year

[region_transition_distance]
5000        metres

[multilayer_landuse]
3           number of multilayer land uses: the land uses of layers 1 and 2
1 grassland        { Landuse_Layers = 1, -9999; k_extinct = 0.3; LAI_scale = 10; }
2 arable_land      { Landuse_Layers = 2, -9999; k_extinct = 0.3; LAI_scale = 10; }
3 forest_on_grass  { Landuse_Layers = 3, 1; k_extinct = 0.5; LAI_scale = 10; }

[landuse_table]
3           number of land uses
1 grassland 0.20 80 80 75 70 65 60 60 60 65 70 75 80   110 140 270 330   1.0 2.0 3.0 1.5   0.02 0.04 0.06 0.03   0.6 0.8 0.9 0.7   0.2 0.3 0.4 0.3
2 arable    0.18 90 90 80 70 60 55 55 60 70 80 90 90   100 160 220 280   0.5 3.0 4.0 0.5   0.02 0.10 0.20 0.02   0.2 0.8 0.9 0.2   0.2 0.6 0.8 0.2
3 forest    0.12 70 70 65 60 55 50 50 50 55 60 65 70   100 140 280 320   3.0 6.0 6.0 4.0   1.00 1.20 1.20 1.00   0.9 0.9 0.9 0.9   1.0 1.2 1.2 1.0

[soil_table]
2           number of soil types: code, name, field capacity (vol%), total pore volume (vol%), ksat (m/s, low: heavy rain exceeds the infiltration), suction (mm)
1 loam        28 42 0.00000005 300
2 sandy_loam  18 38 0.0000002 150

[radiation_correction]
1           flow control parameter (1: the correction grid goes to evapotranspiration and snow)
$time       time interval in minutes
2           method: 1 shading, 2 shading and temperature, 3 slope only, 4 slope and temperature
corr_temperature.asc   file of the corrected temperature
50          its write code (50: the mean over the run)
2.0         spread factor of the temperature correction (K per unit of ln factor)
radiation_correction.asc   file of the correction factor
3           its write code (3: at the end of the model period)
shadow.asc  file of the shading of every sub-step
0           its write code
1           steps per computation
8           sub-steps per step (1..99)

[precipitation_correction]
1           do_it (1: correct the station data before they are interpolated)
0.5         threshold temperature between rain and snow (degrees C)
1.02        constant of the rain correction
0.01        slope of the rain correction per m/s of wind speed
1.05        constant of the snow correction
0.03        slope of the snow correction per m/s of wind speed

[RegionalSuperposition]
0           flow control parameter (0 off: the model reads the interpolated precipitation)
$time       time interval in minutes
[evapotranspiration]
1           flow control parameter (0 off)
$time       time interval in minutes
1           method: 1 Penman-Monteith per vegetation layer, 2 HAMON, 3 WENDLING, 4 HAUDE (2-4: daily, one layer)
1.0 1.0 1.1 1.2 1.2 1.2 1.2 1.2 1.2 1.1 1.0 1.0
0.22 0.22 0.22 0.29 0.29 0.28 0.26 0.25 0.23 0.22 0.22 0.22
0.5         fk: coast factor of WENDLING; above: 12 PEC values of HAMON, 12 fh factors of HAUDE
etp.asc     potential transpiration grid (layers: etp_Layer_1.asc, ...)
10          its write code (10: the sum over the run)
etp.stat 2001   its statistics file and code: 2001 zone means of every step
etr.asc     real evapotranspiration grid (layer 0: the cell total)
10          its write code (10: the sum over the run)
etr.stat 2001   its statistics file and code
evap.asc    potential soil evaporation grid
10          its write code (10: the sum over the run)
evap.stat 2001   its statistics file and code
evar.asc    real soil evaporation grid
10          its write code (10: the sum over the run)
evar.stat 2001   its statistics file and code
evsnow.asc  snow evaporation grid
13          its write code (13: the sum over the run and the last step)
evsnow.stat 2001   its statistics file and code
eip.asc     potential interception evaporation grid
10          its write code (10: the sum over the run)
eip.stat 2001   its statistics file and code
rgex.stat 2001   statistics of the exposition-corrected global radiation: zone means of every step
0.23 0.5 0.27 0   a0..a3: relative global radiation = a0 + a1 S + a2 S^2 + a3 S^3 (S relative sunshine)
0.072 -0.808 1.749 -0.239   CS0..CS3: relative sunshine from relative global radiation
0.7 0.05    transmissivity of the clear sky: mean and annual amplitude
1000        elevation scale of the temperature amplitude (m)
6 7 8 9 10 10 10 10 9 8 6 5   monthly temperature amplitudes (K, daily steps only)
0.6 0.0     share of the amplitude of the day, its annual variability
cloudiness.stat 2001   statistics of the cloudiness: zone means of every step

[snow_model]
1           flow control parameter (0 off)
$time       time interval in minutes
1           method: degree-day
1.0         transzone: half width of the rain/snow transition (K)
0.5         T0R: rain/snow threshold (degrees C)
0.0         T0: melt threshold (degrees C)
0.1         CWH: liquid water holding capacity (share of the solid storage)
0.5         CRFR: refreezing coefficient
3.0         C0: degree-day factor (mm per degree C and day)
2.0         C1: temperature-wind base factor
0.5         C2: temperature-wind wind factor
0.01        z0: roughness length (not used)
1.0         RMFMIN: seasonal radiation melt factor, minimum
3.0         RMFMAX: seasonal radiation melt factor, maximum
0.45        ALBsnow_min
0.90        ALBsnow_max
rain.asc                 rain grid
10                       its write code (10: the sum over the run)
p_rain.stat 2001            rain statistics and code
snow.asc                 snow grid
10                       its write code (10: the sum over the run)
p_snow.stat 2001            snow statistics and code
snowdays.asc             snow days grid
3                        its write code (3: at the end of the run)
snowdays.stat 0          snow days statistics and code
snowage.asc              snow age grid
3                        its write code
snowage.stat 0           snow age statistics and code
snow_albedo.stat 0       albedo statistics and code
snow_outflow.asc         outflow from the snow cover
10                       its write code (10: the sum over the run)
snow_outflow.stat 2001   outflow statistics and code (2001: every zone, every step)
snow_melt.asc            outflow after melt only
10                       its write code (10: the sum over the run)
snow_melt.stat 2001      its statistics and code
snow_solid.asc           solid snow storage
3                        its write code
snow_liquid.asc          liquid snow storage
3                        its write code
snow_storage.stat 2001   total snow storage statistics and code
snow_total.asc           total snow storage
3                        its write code
0                        readgrid: 1 starts from the storage grids of an earlier run

[interception_model]
1           flow control parameter (0 off)
$time       time interval in minutes
2           method: 1 evaporation against the potential transpiration, 2 against the interception demand
throughfall.asc   throughfall grid (layer 0: the water leaving the lowest layer)
10          its write code (10: the sum over the run)
throughfall.stat 2001   its statistics file and code: zone means of every step
ei.asc      interception evaporation grid
10          its write code (10: the sum over the run)
ei.stat 2001   its statistics file and code
si.asc      interception storage grid
3           its write code (3: at the end of the model period)
si.stat 2001   its statistics file and code: zone means of every step
0.2         SIdicke: storage per unit of leaf area index (mm) where the land use gives no capacity
0           1: read the storage grids (si.asc, si_Layer_1.asc, ...) at the start

[soil_model]
1           flow control parameter (0 off)
$time       time interval in minutes
2           method: 2 with the delayed base flow QBB
sd.asc      saturation deficit grid
3           its write code (3: at the end of the model period)
suz.asc     drainage storage grid
3           its write code
sif.asc     interflow storage grid
3           its write code
sbia.asc    grid of the relative content of the inactive soil storage
3           its write code
nfkia.asc   grid of the capacity of the inactive soil storage
3           its write code
ssp.asc     saturated soil partition grid
3           its write code
qd.asc      direct flow grid
10          its write code (10: the sum over the run)
qi.asc      interflow grid
10          its write code (10: the sum over the run)
peakflow.asc   largest direct flow of every cell (written at the end)
qd.stat     2001    statistics of direct flow (zone means of every step)
qi.stat     2001    interflow
qb.stat     2001    base flow
qbb.stat    2001    delayed base flow
qg.stat     2001    total runoff (zone means of every step)
sb.stat     2001    soil storage
suz.stat    2001    drainage storage
sif.stat    2001    interflow storage
sd.stat     2001    saturation deficit
10  40      subbasin codes: 10 to 30 take the values of 10
0.02    0.03    m: recession parameter (m)
3e-6    3e-6    Tkorr: scaling of the transmissivity
1       1       Kkorr: scaling of the vertical conductivity
3       5       k_ELS_QD: recession constant of direct flow (h)
20      25      SHmax: interflow storage capacity (mm)
24      36      k_ELS_QI: recession constant of interflow (h)
200     300     k_ELS_QBB: recession constant of the delayed base flow (h)
0.002   0.002   alpha: delayed base flow input at saturation (mm/h)
0.01    0.01    QBBini: initial delayed base flow (mm per step)
0       0       SUZini: initial interflow storage (mm)
0.3     0.3     SDini: initial saturation deficit (fraction of the available soil moisture)
4       4       Pgrenz: macropore threshold of the water input (mm/h)
0.2     0.2     Rrueck: reinfiltration fraction
0.1     0.1     QDsnow: surface runoff fraction of snowmelt
0           read control parameter for storage grids (0: cold start)
storage.ftz   storage content file (written into the output directory)

[infiltration_model]
1           flow control parameter (0 off)
$time       time interval in minutes
infex.asc   infiltration excess grid
10          its write code (10: the sum over the run)
infex.stat  2001    statistics of the infiltration excess (zone means of every step)
satt.asc    saturation marker grid
0           its write code
0.2         fraction of the excess that infiltrates through macropores

[routing_model]
1           flow control parameter (0 off, 1 on; needs the soil model)
$time       time interval in minutes
1 1000 50 2                 qmin and qmax (l/s/km2), intervals of the waterlevel-discharge tables, time sub-intervals
routed_discharge.stat 2001  routed-discharge statistics: file and code (subbasin means of every step)
none                        no observed discharge for this year: no goodness-of-fit tables
1                           column descriptors (subbasin code and column of the observed table, one pair a line)
10 1
0                           steps before the goodness-of-fit sums begin
TG 30 A=1284 f=1 OL 40 kh=2 kv=10 bm=8 bf=40 dm=1.5 mm=30 mf=15 s=0.004 l=18000 ac=642
TG 20 A=1927 f=1 OL 30 kh=3 kv=12 bm=12 bf=60 dm=2 mm=30 mf=15 s=0.002 l=22000 ac=1284
  AL 1 = extern abstraction_1.txt 5 0.2 10 m3/s   (water supply out of the basin: 20 % above 5 m3/s, at most 10 m3/s)
TG 10 A=2568 f=1 OL 20 kh=4 kv=15 bm=18 bf=80 dm=2.5 mm=32 mf=15 s=0.001 l=25000 ac=1927
  SP 1 file = reservoir_1.txt V0 = 5e6 C0 = 0 0 0 0 0 0 0 0 0 dTmin = 600   (a reservoir at the outlet of the valleys)
end of the routing descriptions: the band of the hills flows through the lower bands to the valleys;
water is taken out of the basin below the middle band, and a reservoir holds back the outlet

[abstraction_rule_reservoir_1]
5 1 182     # table rows, then the first day of each period: winter from day 1, summer from day 182
0     0    0      # stored volume (m3), release (m3/s) in winter and in summer
2e6   2    1
5e6   10   5
1e7   40   20
6e7   100  60

[lake_model]
1           lake flow control parameter: the reservoir at the outlet is a lake on the cells of lake code 1
1           initialization method (1: no change of the grids)
0.08        Albedo_OpenWater
0.001       z0_OpenWater (m)
0           readgrids (0: the lake starts from the V0 of its reservoir)

[special_output]
0           flow control parameter (0 off)
$time       time interval in minutes

[substance_transport]
0           number of substances
