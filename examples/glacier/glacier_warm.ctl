# Warm start of the glacierized example basin (written by make_glacier.py from
# glacier.ctl): the year from 1 October 2003 to 30 September 2004, starting
# from the state that glacier.ctl left in out/; the results go to out_warm/.
# Run it from the root of the project after glacier.ctl:
#   ./build/app/zentrova examples/glacier/glacier_warm.ctl

$set $base = examples/glacier/
$set $time = 1440
$set $grids = $base//grids/
$set $out = $base//out/
$set $meteo = $base//meteo/

[output_interval]
30          output control: steps between two progress lines
0           warnings of the meteorological interpolation (0 off, 1 on)
1           unit of routed discharge (0 mm per subbasin, 1 m3/s)
$time       min_to_int_end: minutes from the hour of a record to the end of its step
WriteAsciiGrids = 1
WriteDoubleGrids = 0
InitialStateDirectory = $out
DefaultOutputDirectory = $base//out_warm/

[output_list]
2           number of subbasins with their own statistics columns
1
2

[coordinates]
46.5        latitude (degrees north)
8.0         longitude (degrees east)
15          reference meridian (degrees east)
0           time shift of the data time to local time (hours)

[meteo_data_count]
2
[meteo_names]
temperature
precipitation

[temperature]
12          interpolation method: nearest station, moved to the cell's elevation by the lapse rate
$meteo//temperature.dat
-0.0065     lapse rate (K per m)
temperature.asc      result grid
0           write code
1           scaling
temperature.stat 2001    statistics file and code (2001: zone means of every step)
9999        nodata of the station files
2           weight (power of the inverse distance)
0.5         fraction
100000      maximum distance (m)
0           slope
1           anisotropy ratio
-60         lower limit
-60         its replacement
1000        upper limit
1000        its replacement
0           no climate scenario

[precipitation]
1           interpolation method: inverse distance weighting
$meteo//precipitation.dat
none        regression file (not used by this method)
precipitation.asc      result grid
0           write code
1           scaling
precipitation.stat 4001    statistics file and code (4001: daily zone sums)
9999        nodata of the station files
2           weight (power of the inverse distance)
0.5         fraction
100000      maximum distance (m)
0           slope
1           anisotropy ratio
0           lower limit
0           its replacement
1000        upper limit
1000        its replacement
0           no climate scenario

[zone_grid]
../grids/zones.asc

[elevation_model]
../grids/dem.asc

[standard_grids]
10          number of standard grids
../grids/landuse.asc   landuse   fillcode = 0   writecode = 0
albedo.asc    albedo    fillcode = 0   readcode = 0   defaultValue = 0.2
../grids/soils.asc     soil_types   fillcode = 0
../grids/zones.asc     zonegrid_soilmodel   fillcode = 0
../grids/topographic_index.asc   topographic_faktor   fillcode = 0
../grids/flow_times.asc   flow_times   fillcode = 0
glacier_fraction.asc   GlacierizedCells   fillcode = 0   writecode = 3
glacier_codes.asc   GlacierCodes   fillcode = 0   writecode = 3
../grids/thaw_coefficient.asc   ThawCoeffPermaFrost   fillcode = 0
thaw_depth.asc   PermafrostThawDepth   fillcode = 0   writecode = 3

[variable_grids]
1           number of variable grids
soil_storage.asc   soil_storage   0   0.6   file, identifier, fill code, initial value
3           write code (3: at the end of the run)
1           read code (1: read the file; 0: start from the initial value)

[model_time]
0           start hour
1           start day
10          start month
2003        start year
0           end hour
30          end day
9           end month
2004        end year

[region_transition_distance]
5000        metres

[multilayer_landuse]
1           number of multilayer land uses: one vegetation layer
1 alpine_grassland   { Landuse_Layers = 1; k_extinct = 0.3; LAI_scale = 10; }

[landuse_table]
1           number of land uses
1 alpine_grass 0.20 80 80 75 70 65 60 60 60 65 70 75 80   110 170 240 300   0.5 1.0 1.5 0.5   0.01 0.02 0.03 0.01   0.3 0.5 0.6 0.3   0.1 0.2 0.3 0.2

[soil_table]
1           number of soil types: code, name, field capacity (vol%), total pore volume (vol%), ksat (m/s), suction (mm)
1 stony_loam  18 38 0.00005 150

[radiation_correction]
0           flow control parameter (0 off)
$time       time interval in minutes

[precipitation_correction]
0           do_it (0: no correction)
0.5         threshold temperature between rain and snow (degrees C)
1.02        constant of the rain correction
0.01        slope of the rain correction per m/s of wind speed
1.05        constant of the snow correction
0.03        slope of the snow correction per m/s of wind speed

[RegionalSuperposition]
0           flow control parameter (0 off)
$time       time interval in minutes

[evapotranspiration]
1           flow control parameter (0 off)
$time       time interval in minutes
2           method: 2 HAMON (daily steps, one vegetation layer)
1.0 1.0 1.1 1.2 1.2 1.2 1.2 1.2 1.2 1.1 1.0 1.0
0.22 0.22 0.22 0.29 0.29 0.28 0.26 0.25 0.23 0.22 0.22 0.22
0.5         fk: coast factor of WENDLING; above: 12 PEC values of HAMON, 12 fh factors of HAUDE
etp.asc     potential transpiration grid
0           its write code (0: not written)
etp.stat 4001   its statistics file and code: 4001 daily zone sums
etr.asc     real evapotranspiration grid (layer 0: the cell total)
0           its write code
etr.stat 4001   its statistics file and code
evap.asc    potential soil evaporation grid
0           its write code
evap.stat 0   its statistics file and code
evar.asc    real soil evaporation grid
0           its write code
evar.stat 0   its statistics file and code
evsnow.asc  snow evaporation grid
13          its write code (13: the sum over the run and the last step)
evsnow.stat 4001   its statistics file and code
eip.asc     potential interception evaporation grid
0           its write code
eip.stat 0   its statistics file and code
rgex.stat 0   statistics of the exposition-corrected global radiation
0.23 0.5 0.27 0   a0..a3: relative global radiation = a0 + a1 S + a2 S^2 + a3 S^3 (S relative sunshine)
0.072 -0.808 1.749 -0.239   CS0..CS3: relative sunshine from relative global radiation
0.7 0.05    transmissivity of the clear sky: mean and annual amplitude
1000        elevation scale of the temperature amplitude (m)
6 7 8 9 10 10 10 10 9 8 6 5   monthly temperature amplitudes (K, daily steps only)
0.6 0.0     share of the amplitude of the day, its annual variability
cloudiness.stat 0   statistics of the cloudiness

[snow_model]
1           flow control parameter (0 off)
$time       time interval in minutes
1           method: degree-day
1.0         transzone: half width of the rain/snow transition (K)
0.5         T0R: rain/snow threshold (degrees C)
0.0         T0: melt threshold (degrees C)
0.1         CWH: liquid water holding capacity (share of the solid storage)
0.5         CRFR: refreezing coefficient
4.0         C0: degree-day factor (mm per degree C and day)
2.0         C1: temperature-wind base factor
0.5         C2: temperature-wind wind factor
0.01        z0: roughness length (not used)
1.0         RMFMIN: seasonal radiation melt factor, minimum
3.0         RMFMAX: seasonal radiation melt factor, maximum
0.45        ALBsnow_min
0.90        ALBsnow_max
rain.asc                 rain grid
0                        its write code
p_rain.stat 4001         rain statistics and code (daily zone sums)
snow.asc                 snow grid
0                        its write code
p_snow.stat 4001         snow statistics and code
snowdays.asc             snow days grid
3                        its write code
snowdays.stat 0          snow days statistics and code
snowage.asc              snow age grid
3                        its write code
snowage.stat 0           snow age statistics and code
snow_albedo.stat 0       albedo statistics and code
snow_outflow.asc         outflow from the snow cover
0                        its write code
snow_outflow.stat 4001   outflow statistics and code
snow_melt.asc            outflow after melt only
0                        its write code
snow_melt.stat 0         its statistics and code
snow_solid.asc           solid snow storage
3                        its write code (3: at the end of the run)
snow_liquid.asc          liquid snow storage
3                        its write code
snow_storage.stat 2001   total snow storage statistics and code (zone means of every step)
snow_total.asc           total snow storage
3                        its write code
1                        readgrid: 1 starts from the storage grids of an earlier run

[ice_firn]
11          glacier method: 11 dynamic glaciers, degree-day melt of ice and firn
7.0         DDFice (mm per degree C and day)
5.0         DDFfirn
4.0         DDFsnow (snow on glaciers)
2.0         MF (methods 2, 12; not used)
0.0         Aice_min (not used)
0.0         Aice_max
0.0         Asnow_min
0.0         Asnow_max
5           kice_els: recession constant of the ice melt storage (steps)
10          kfirn_els: firn melt storage
3           ksnow_els: snow melt on glaciers
0           initial outflow of the ice melt storage (mm per step)
0           initial outflow of the firn melt storage
0           initial outflow of the snow-on-glacier storage
melt_from_firn.asc       firn melt grid
0                        its write code
qfirn.stat 4001          firn melt statistics and code (daily zone sums)
melt_from_ice.asc        ice melt grid
0                        its write code
qice.stat 4001           ice melt statistics and code
qglac.stat 4001          glacier runoff statistics and code
qsnowglac.stat 4001      snow melt on glaciers statistics and code
1                        readgrid: 1 reads the firn stack and the mass balance grids
5 2990 0.5               firn_levels, firn_base (m), deltafirnper100m (mm firn per m above firn_base)
30 9                     GMBEvalDay, GMBEvalMonth: the yearly mass balance date
28.5 1.36 3 1            VAscaling, VAexponent, numElevBands, extraWeightFactorBand0
firn.stk                 firn stack
3                        its write code
firn.stat 2001           firn statistics and code (zone means of every step)
gmb.asc                  glacier mass balance grid
3                        its write code
gmb_old.asc              glacier mass balance grid at the last evaluation
3                        its write code
gmb_subbasin.stat 2001   mass balance statistics (mm per subbasin) and code
gmb_glacier.stat 2001    mass balance statistics (mm per glacier part of the subbasin) and code

[permafrost]
1           method: 1 (thaw depth alpha x sqrt(snow-free days))
20          Min_Snow_Age_Refreeze (days)
5           Max_SWE_SnowFree (mm)
thaw_depth.stat 2001     thaw depth statistics and code
1e-7        reduced k_sat (m/s, not used)

[interception_model]
0           flow control parameter (0 off)
$time       time interval in minutes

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
0           its write code
qi.asc      interflow grid
0           its write code
peakflow.asc   largest direct flow of every cell (written at the end)
qd.stat     4001    statistics of direct flow (daily zone sums)
qi.stat     4001    interflow
qb.stat     4001    base flow
qbb.stat    4001    delayed base flow
qg.stat     4001    total runoff
sb.stat     2001    soil storage (zone means of every step)
suz.stat    2001    drainage storage
sif.stat    2001    interflow storage
sd.stat     2001    saturation deficit
1  2        subbasin codes
0.02    0.02    m: recession parameter (m)
3e-6    3e-6    Tkorr: scaling of the transmissivity
1       1       Kkorr: scaling of the vertical conductivity
2       2       k_ELS_QD: recession constant of direct flow (h)
20      20      SHmax: interflow storage capacity (mm)
24      24      k_ELS_QI: recession constant of interflow (h)
200     200     k_ELS_QBB: recession constant of the delayed base flow (h)
0.002   0.002   alpha: delayed base flow input at saturation (mm/h)
0.01    0.01    QBBini: initial delayed base flow (mm per step)
0       0       SUZini: initial interflow storage (mm)
0.3     0.3     SDini: initial saturation deficit (fraction of the available soil moisture)
20      20      Pgrenz: macropore threshold of the water input (mm/h)
0.2     0.2     Rrueck: reinfiltration fraction
0       0       QDsnow: surface runoff fraction of snowmelt
1           read control parameter for storage grids (1: the state grids and the storage content file)
storage.ftz   storage content file (written into the output directory)

[infiltration_model]
1           flow control parameter (0 off)
$time       time interval in minutes
infex.asc   infiltration excess grid
0           its write code
infex.stat  4001    statistics of the infiltration excess (daily zone sums)
satt.asc    saturation marker grid
0           its write code
0.2         fraction of the excess that infiltrates through macropores

[routing_model]
1           flow control parameter (0 off, 1 on; needs the soil model)
$time       time interval in minutes
1 1000 50 2                 qmin and qmax (l/s/km2), intervals of the waterlevel-discharge tables, time sub-intervals
routed_discharge.stat 4001  routed-discharge statistics: file and code (daily means)
none                        observed discharge (not compared: flow control 1)
0                           column descriptors
0                           steps before the goodness-of-fit sums begin
TG 1 A=100 f=1 OL 2 kh=2 kv=10 bm=4 bf=20 dm=1 mm=30 mf=15 s=0.02 l=6000 ac=65
end of the routing descriptions: the eastern subbasin with most of the ice drains through the western one

[special_output]
0           flow control parameter (0 off)
$time       time interval in minutes

[substance_transport]
0           number of substances
